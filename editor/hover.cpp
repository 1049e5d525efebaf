/*
 * Builds the Markdown text shown when the pointer rests on a name. hoverAt finds the name token at
 * the position, and its role picks the builder for a state, an event, an action or the machine.
 * The builders read the parsed model afresh on each request and keep nothing between calls. The
 * event and action builders walk the whole state tree and then sort what they found into text
 * order, because the walk goes depth first.
 */
#include "editor/describe.h"
#include "editor/features.h"

#include <algorithm>
#include <set>

namespace fsm2cpp {

namespace {

// The state and its super states, nearest first; bounded, should the chain ever loop.
std::vector<const State*> chainOf(const State& state, std::size_t stateCount) {
    // The chain starts with the state itself. The size test lets in at most stateCount + 1
    // entries: with 3 states whose super states form a loop, the walk ends after 4.
    std::vector<const State*> chain;
    for (const State* at = &state; at != nullptr && chain.size() <= stateCount; at = at->superState)
        chain.push_back(at);
    return chain;
}

// A state's own transitions in the order written.
std::vector<const Transition*> transitionsOf(const State& state) {
    std::vector<const Transition*> written;
    for (const Transition* at = state.transitions; at != nullptr; at = at->next)
        written.push_back(at);
    // The list links the transition written last first, so it is turned round to give the order of
    // the text.
    std::reverse(written.begin(), written.end());
    return written;
}

// A transition on coin to Open with the actions unlock and thank reads: coin → Open, unlock,
// thank. The action names follow their list order.
std::string describeTransition(const Transition& transition) {
    std::string text =
        "`" + std::string(transition.event->name()) + "` → " + codeSpan(transition.target->name());
    std::string actions;
    for (const Action* action = transition.actions; action != nullptr; action = action->next)
        actions += (actions.empty() ? "" : ", ") + std::string(action->name->name());
    text += actions.empty() ? ", no action" : ", " + actions;
    return text;
}

std::string stateHover(const DocumentIndex& index, std::string_view name) {
    const State* state = index.model().findState(name);
    // A name can be mentioned as a target or a base without a head of its own, and then the model
    // has no state to describe.
    if (state == nullptr)
        return "state " + codeSpan(name) + ", never declared in a head";
    std::vector<const State*> chain = chainOf(*state, index.model().stateNames.size());
    std::string text = "**" + std::string(name) + "**: " + describeKind(*state);
    // The chain counts the state itself, so a size above 2 means at least two super states. With a
    // single one this line is left out.
    if (chain.size() > 2) {
        text += "\n\nsuper states: ";
        for (std::size_t i = 1; i < chain.size(); ++i)
            text += (i > 1 ? " → " : "") + codeSpan(chain[i]->name->name());
    }
    // For each event, the transition the generated class takes: the state's own, else that of
    // its nearest super state; the first written where one state has several.
    std::set<std::string_view> seen;
    std::string transitions;
    for (const State* owner : chain)
        for (const Transition* transition : transitionsOf(*owner)) {
            // The insert fails for an event already listed. As the chain runs from the state
            // outwards, a nearer transition hides a farther one: if Locked and its super state
            // both handle coin, just the one of Locked appears, while a reset handled by the super
            // state alone is added with its origin.
            if (!seen.insert(transition->event->name()).second)
                continue;
            transitions += "\n- " + describeTransition(*transition);
            if (owner != state)
                transitions += " (from " + codeSpan(owner->name->name()) + ")";
        }
    text += transitions.empty() ? "\n\nno transitions: every event calls FSMError"
                                : "\n\non each event:" + transitions;
    return text;
}

std::string eventHover(const DocumentIndex& index, std::string_view name) {
    std::vector<const State*> handlers;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        for (const Transition* at = state.transitions; at != nullptr; at = at->next)
            if (at->event->name() == name) {
                handlers.push_back(&state);
                // This leaves the callback for the current state, so a state with several
                // transitions on the event is listed once; the walk goes on with the next state.
                return;
            }
    });
    // Sorts by where each state's name stands in its first head, since the depth-first walk need
    // not follow the text.
    std::sort(handlers.begin(), handlers.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    std::string text = "**" + std::string(name) + "**: event";
    if (handlers.empty())
        return text + ", handled by no state";
    text += ", handled by ";
    for (std::size_t i = 0; i < handlers.size(); ++i)
        text += (i > 0 ? ", " : "") + codeSpan(handlers[i]->name->name());
    return text;
}

// Past this many callers an action's hover says how many more there are.
constexpr std::size_t mostCallersShown = 20;

// One transition that calls the action, with the state that owns it. Both pointers lead into the
// model and are used within a single hover request.
struct Call {
    const State* state;
    const Transition* transition;
};

bool before(const Mention& a, const Mention& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

std::string actionHover(const DocumentIndex& index, std::string_view name) {
    std::vector<Call> calls;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        for (const Transition* at = state.transitions; at != nullptr; at = at->next)
            for (const Action* action = at->actions; action != nullptr; action = action->next)
                if (action->name->name() == name) {
                    calls.push_back({&state, at});
                    // An action named twice in one transition gives one entry, but two transitions
                    // of the same state that call it give two.
                    break;
                }
    });
    std::sort(calls.begin(), calls.end(), [](const Call& a, const Call& b) {
        return before(a.transition->eventMention, b.transition->eventMention);
    });
    std::string text = "**" + std::string(name) + "**: action";
    if (!index.model().contextName.empty())
        text += " of " + codeSpan(index.model().contextName);
    if (calls.empty())
        return text + ", called by no transition";
    text += ", called on:";
    // With 23 callers the first 20 in text order are listed and the line after the loop adds "and
    // 3 more"; with exactly 20 that line is absent.
    for (std::size_t i = 0; i < calls.size() && i < mostCallersShown; ++i)
        text += "\n- " + codeSpan(calls[i].transition->event->name()) + " in " +
                codeSpan(calls[i].state->name->name()) + " → " +
                codeSpan(calls[i].transition->target->name());
    if (calls.size() > mostCallersShown)
        text += "\n- and " + std::to_string(calls.size() - mostCallersShown) + " more";
    return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string machineHover(const StateModel& model, std::string_view name) {
    std::size_t states = 0, superStates = 0, transitions = 0;
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        // The kind alone decides the count, and each state goes into just one of the two.
        // Transitions are added up for both sorts.
        ++(isAbstract(state.kind) ? superStates : states);
        for (const Transition* at = state.transitions; at != nullptr; at = at->next)
            ++transitions;
    });
    std::string text = "**" + std::string(name) + "**: state machine";
    if (!model.contextName.empty())
        text += ", context " + codeSpan(model.contextName);
    std::string_view start = startingStateName(model);
    if (!start.empty())
        text += ", starts in " + codeSpan(start);
    return text + "\n\n" + counted(states, "state", "states") + ", " +
           counted(superStates, "super state", "super states") + ", " +
           counted(model.eventNames.size(), "event", "events") + ", " +
           counted(transitions, "transition", "transitions");
}

} // namespace

std::optional<HoverText> hoverAt(const Snapshot& snapshot, const ProtocolPosition& position) {
    std::optional<IndexedToken> token = nameAtPosition(snapshot, position);
    if (!token)
        return std::nullopt;
    // The machine's name has no NameKind of its own, so it is recognised by its role further down.
    // Other names, header files among them, get no hover.
    NameKind kind = nameKindOf(token->role);
    std::string text;
    if (kind == NameKind::STATE)
        text = stateHover(snapshot.index(), token->text);
    else if (kind == NameKind::EVENT)
        text = eventHover(snapshot.index(), token->text);
    else if (kind == NameKind::ACTION)
        text = actionHover(snapshot.index(), token->text);
    else if (token->role == TokenRole::MACHINE_NAME)
        text = machineHover(snapshot.index().model(), token->text);
    else
        return std::nullopt;
    return HoverText{std::move(text), spanOf(snapshot, *token)};
}

} // namespace fsm2cpp
