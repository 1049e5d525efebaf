// Warnings about a description that fsm2cpp accepts and whose code compiles, but that likely
// does not do what its author meant.
#include "check/check_steps.h"
#include "check/fixes.h"
#include "codegen/generated_names.h"

#include <unordered_map>

namespace fsm2cpp {

namespace {

// The switch has no default, so a compiler can warn when a new kind is left out; the empty string
// is reached only by a value outside the cases.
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

// Compares each item with the nearest earlier one of its kind. Three Initial items give two
// findings: the second replaces the first, and the third replaces the second.
void checkRepeatedItems(CheckContext& context, FindingList& list) {
    const StateModel& model = context.model;
    CheckFindings<Check::REPEATED_ITEMS> findings(list);
    // One slot for each kind, indexed by the enumerator's value, so those values must stay below
    // 5. A null slot means that the kind has not been seen yet.
    const HeaderItem* previous[5] = {};
    for (const HeaderItem& item : model.headerItems) {
        if (item.kind == HeaderItem::HEADER)
            continue; // a header named again is included once, nothing replaced
        // A reference to the slot, not a copy of the pointer: the assignment at the end of the
        // loop body writes through it into the array.
        const HeaderItem*& earlier = previous[item.kind];
        if (earlier != nullptr) {
            std::string keyword = itemKeyword(item.kind);
            // A version line is a single token with no separate name, so its keyword place serves
            // wherever the other kinds use the name's place.
            bool isVersion = item.kind == HeaderItem::VERSION;
            Finding& finding = findings.add<Code::REPEATED_HEADER_ITEM>(
                isVersion ? item.keywordPlace : item.namePlace,
                "this " + keyword + " replaces the one on line " +
                    std::to_string(earlier->keywordPlace.line) +
                    "; only the last one counts: "
                    "remove one of them");
            finding.notes.push_back(
                {isVersion ? earlier->keywordPlace : earlier->namePlace,
                 "the " + keyword + " " + quoted(earlier->text) + " given here is replaced"});
            // The earlier item's keyword and name, or its version line.
            std::size_t first = tokenAt(context.analysis, earlier->keywordPlace);
            std::size_t last = isVersion ? first : tokenAt(context.analysis, earlier->namePlace);
            // tokenAt gives the number of tokens when none starts at the place. The finding then
            // stands without a fix, as removalOf would index past the end.
            if (last < context.analysis.tokens.size())
                finding.fixes.push_back(
                    {"remove the one on line " + std::to_string(earlier->keywordPlace.line),
                     {removalOf(context.analysis, first, last)}});
        }
        // Done for first and repeated items alike, so that the next repeat names the item just
        // before it and not the first one.
        earlier = &item;
    }
}

// Looks up each action once among the generated class's members and once among the events. An
// action that matches both gets two findings.
void checkActionNames(CheckContext& context, FindingList& list) {
    const StateModel& model = context.model;
    CheckFindings<Check::ACTION_NAMES> findings(list);
    // The keys are views of the names held by the model's entries, so the map must not outlive the
    // model.
    std::unordered_map<std::string_view, const NameEntry*> events;
    for (const NameEntry* event = model.eventNames.first(); event; event = event->next)
        events.emplace(event->name(), event);
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        const GeneratedName* member = findGeneratedName(action->name(), NameScope::MACHINE_CLASS);
        // Only a member function without parameters counts; an action named like another kind of
        // member, or like a function that takes arguments, is not reported here.
        if (member != nullptr && member->kind == NameKind::FUNCTION && member->parameters == 0)
            findings.add<Code::ACTION_CALLS_MEMBER>(
                action->firstPlace,
                "the action " + quoted(action->name()) +
                    " has the name of a member function of the generated machine class, so the "
                    "generated code calls that member instead of the context's action, which "
                    "never runs: rename the action");
        auto event = events.find(action->name());
        if (event == events.end())
            continue;
        Finding& finding = findings.add<Code::ACTION_CALLS_EVENT>(
            action->firstPlace,
            "the action " + quoted(action->name()) +
                " has an event's name, so the generated code calls the machine's event " +
                quoted(action->name()) + " instead of the context's action: rename one of them");
        // The note is added through the reference before any further add, which could move the
        // findings and leave the reference dangling.
        finding.notes.push_back({event->second->firstPlace,
                                 "the event " + quoted(action->name()) + " is first used here"});
    }
}

// Reports a name once, at its first place, however often the description uses it.
void checkDoubleUnderscores(CheckContext& context, FindingList& list) {
    const StateModel& model = context.model;
    CheckFindings<Check::DOUBLE_UNDERSCORES> findings(list);
    // Looks for two adjacent underscores anywhere in the name: "a__b" is reported, "a_b_c" is not,
    // and "a___b" gives one finding, not two.
    auto check = [&](std::string_view name, const SourcePlace& place, const char* what) {
        if (name.find("__") == std::string_view::npos)
            return;
        findings.add<Code::DOUBLE_UNDERSCORE>(
            place, "the " + std::string(what) + " " + quoted(name) +
                       " holds '__'; C++ reserves such names for the compiler and its library: "
                       "use a single '_'");
    };
    // The machine's name and the context are taken from the header items, so a repeated item is
    // checked each time it is given. The other kinds are passed over.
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

// The byte at a 0-based offset of the line, or 0 past its end.
char byteAt(std::string_view line, int offset) {
    // The 0 for an offset outside the line is neither '*' nor a word byte, so callers can look
    // beside a run at either edge of the line without a test of their own.
    return offset >= 0 && static_cast<std::size_t>(offset) < line.size()
               ? line[static_cast<std::size_t>(offset)]
               : 0;
}

// A byte that a name may hold.
bool isWordByte(char c) {
    // The dot counts, so a run between "a." and "b" is treated as lying between two words.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

} // namespace

// A "*" never echoes, so a "/" that opens no comment ends its run.
void checkEchoedText(CheckContext& context, FindingList& list) {
    const SourceLines& lines = context.lines;
    CheckFindings<Check::ECHOED_TEXT> findings(list);
    for (const EchoedRun& run : context.frontEnd.echoedRuns) {
        SourcePlace place = run.place;
        std::string_view bytes = run.bytes;
        bool opener =
            bytes.back() == '/' && byteAt(lines.line(place.line), place.lastColumn) == '*';
        // Splits the "/" off the run, as it gets a finding of its own. In the example "@" at
        // column 3 remains as stray text, and the opener is reported at columns 4 to 5.
        if (opener) {
            bytes.remove_suffix(1);
            --place.lastColumn;
        }
        // A run that was only the "/" of an opener is empty by now and gives no stray-character
        // finding.
        if (!bytes.empty()) {
            QuotedText stray = quotedText(bytes);
            bool one = stray.characters == 1;
            Finding& finding = findings.add<Code::STRAY_CHARACTERS>(
                place, stray.text + (one ? " is" : " are") +
                           " not part of the language; fsm2cpp copies " + (one ? "it" : "them") +
                           " to standard output: remove " + (one ? "it" : "them"));
            // Between two words a blank keeps them apart.
            std::string_view line = lines.line(place.line);
            // firstColumn - 2 is the 0-based offset of the byte before the run. Deleting the "@"
            // of "a@b" outright would join the words into "ab", so the fix leaves "a b".
            bool betweenWords = isWordByte(byteAt(line, place.firstColumn - 2)) &&
                                isWordByte(byteAt(line, place.lastColumn));
            finding.fixes.push_back({one ? "delete it" : "delete them",
                                     {{place.line, place.firstColumn, place.line,
                                       place.lastColumn + 1, betweenWords ? " " : ""}}});
        }
        if (opener)
            findings.add<Code::UNCLOSED_COMMENT>(
                {place.line, place.lastColumn + 1, place.lastColumn + 2},
                "this \"/*\" opens no comment, since no \"*/\" follows on its line: a "
                "comment cannot span lines; fsm2cpp copies the \"/\" to standard output "
                "and reads the rest as the description. Close it on this line or use "
                "\"//\"");
    }
}

} // namespace fsm2cpp
