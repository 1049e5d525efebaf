#include "check/description_checks.h"

#include <unordered_map>
#include <unordered_set>

namespace {

const char* itemKeyword(HeaderItem::Kind kind) {
    switch (kind) {
    case HeaderItem::FSM_NAME:
        return "FSMName";
    case HeaderItem::CONTEXT:
        return "Context";
    case HeaderItem::INITIAL:
        return "Initial";
    case HeaderItem::HEADER:
        return "Header";
    case HeaderItem::VERSION:
        return "version line";
    }
    return "";
}

} // namespace

void checkRepeatedHeaderItems(const StateModel& model, FindingList& findings) {
    const HeaderItem* previous[5] = {};
    for (const HeaderItem& item : model.headerItems) {
        if (item.kind == HeaderItem::HEADER)
            continue; // a header named again is included once, nothing replaced
        const HeaderItem*& earlier = previous[item.kind];
        if (earlier != nullptr) {
            std::string keyword = itemKeyword(item.kind);
            bool isVersion = item.kind == HeaderItem::VERSION;
            Finding& finding =
                findings.add("repeated-header-item", isVersion ? item.keywordPlace : item.namePlace,
                             "this " + keyword + " replaces the one on line " +
                                 std::to_string(earlier->keywordPlace.line) +
                                 "; only the last one counts: "
                                 "remove one of them");
            finding.notes.push_back(
                {isVersion ? earlier->keywordPlace : earlier->namePlace,
                 "the " + keyword + " " + quoted(earlier->text) + " given here is replaced"});
        }
        earlier = &item;
    }
}

// An event a state does not handle itself goes to its nearest super state that does; the
// concrete states that no chain of events reaches from the starting state are reported.
void checkReachability(const StateModel& model, FindingList& findings) {
    std::string_view startName = startingStateName(model);
    const State* start = model.findState(startName);
    if (start == nullptr || !isConcrete(start->kind))
        return;
    std::unordered_set<const State*> reached{start};
    std::vector<const State*> pending{start};
    while (!pending.empty()) {
        const State* state = pending.back();
        pending.pop_back();
        // Events handled at a lower level; every transition of one level counts.
        std::unordered_set<const NameEntry*> handled;
        for (const State* level = state; level != nullptr; level = level->superState) {
            std::vector<const NameEntry*> levelEvents;
            for (const Transition* transition = level->transitions; transition;
                 transition = transition->next) {
                if (handled.count(transition->event) > 0)
                    continue;
                levelEvents.push_back(transition->event);
                const State* target = transition->target->state;
                if (target != nullptr && isConcrete(target->kind) && reached.insert(target).second)
                    pending.push_back(target);
            }
            handled.insert(levelEvents.begin(), levelEvents.end());
        }
    }
    std::vector<const State*> unreached;
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        if (isConcrete(state.kind) && reached.count(&state) == 0)
            unreached.push_back(&state);
    });
    for (const State* state : unreached) {
        Finding& finding =
            findings.add("unreachable-state", placeOf(state->headMention, *state->name),
                         "no event leads from the starting state " + quoted(startName) +
                             " to the state " + quoted(state->name->name()) +
                             "; add a transition to it, or remove it if it is not needed");
        finding.notes.push_back({placeOf(start->headMention, *start->name),
                                 "the machine starts in " + quoted(startName)});
    }
}

void checkActionsNamedLikeEvents(const StateModel& model, FindingList& findings) {
    std::unordered_map<std::string_view, const NameEntry*> events;
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        events.emplace(event->name(), event);
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        auto event = events.find(action->name());
        if (event == events.end())
            continue;
        Finding& finding = findings.add(
            "action-calls-event", action->firstPlace,
            "the action " + quoted(action->name()) +
                " has an event's name, so the generated code calls the machine's event " +
                quoted(action->name()) + " instead of the context's action: rename one of them");
        finding.notes.push_back({event->second->firstPlace,
                                 "the event " + quoted(action->name()) + " is first used here"});
    }
}

void checkDoubleUnderscores(const StateModel& model, FindingList& findings) {
    auto check = [&](std::string_view name, const SourcePlace& place, const char* what) {
        if (name.find("__") == std::string_view::npos)
            return;
        findings.add("double-underscore", place,
                     "the " + std::string(what) + " " + quoted(name) +
                         " holds '__'; C++ reserves such names for the compiler and its library: "
                         "use a single '_'");
    };
    for (const HeaderItem& item : model.headerItems) {
        if (item.kind == HeaderItem::FSM_NAME)
            check(item.text, item.namePlace, "machine name");
        else if (item.kind == HeaderItem::CONTEXT)
            check(item.text, item.namePlace, "context");
    }
    for (const NameEntry* entry = model.stateNames.first(); entry; entry = entry->next)
        check(entry->name(), entry->firstPlace, "state");
    for (const NameEntry* entry = model.eventNames.first(); entry; entry = entry->next)
        check(entry->name(), entry->firstPlace, "event");
    for (const NameEntry* entry = model.actionNames.first(); entry; entry = entry->next)
        check(entry->name(), entry->firstPlace, "action");
}

namespace {

std::string shown(std::string_view bytes) {
    return quoted(bytes);
}

} // namespace

void checkEchoedBytes(const std::vector<EchoedByte>& echoed, const SourceLines& lines,
                      FindingList& findings) {
    std::size_t i = 0;
    while (i < echoed.size()) {
        const EchoedByte& first = echoed[i];
        std::string_view line = lines.line(first.place.line);
        std::size_t column = static_cast<std::size_t>(first.place.firstColumn);
        if (first.byte == '/' && column < line.size() + 1 && line.substr(column, 1) == "*") {
            findings.add("unclosed-comment",
                         {first.place.line, first.place.firstColumn, first.place.firstColumn + 1},
                         "this \"/*\" opens no comment, since no \"*/\" follows on its line: a "
                         "comment cannot span lines; fsm2cpp copies the \"/\" to standard output "
                         "and reads the rest as the description. Close it on this line or use "
                         "\"//\"");
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < echoed.size() && echoed[end].place.line == first.place.line &&
               echoed[end].place.firstColumn == echoed[end - 1].place.firstColumn + 1 &&
               !(echoed[end].byte == '/' &&
                 line.substr(static_cast<std::size_t>(echoed[end].place.firstColumn), 1) == "*"))
            ++end;
        std::string bytes;
        for (std::size_t k = i; k < end; ++k)
            bytes += static_cast<char>(echoed[k].byte);
        SourcePlace place{first.place.line, first.place.firstColumn,
                          echoed[end - 1].place.firstColumn};
        findings.add("stray-characters", place,
                     shown(bytes) + (end - i == 1 ? " is" : " are") +
                         " not part of the language; fsm2cpp copies " +
                         (end - i == 1 ? "it" : "them") + " to standard output: remove " +
                         (end - i == 1 ? "it" : "them"));
        i = end;
    }
}
