/*
 * Answers a hover request with Markdown about the state or event name under the cursor. hover
 * finds the token at the position and lets its role pick stateHover or eventHover, which build
 * their text from the snapshot's index. A state's text merges its own transitions with those of
 * its super states, nearest first, while an event's text lists the states that themselves have a
 * transition on it.
 */
#include "server/features.h"

#include <algorithm>
#include <set>

namespace fsm2cpp {

namespace {

// The state and its super states, nearest first; bounded, should the chain ever loop.
std::vector<const State*> chainOf(const State& state, std::size_t stateCount) {
    std::vector<const State*> chain;
    // The bound lets through one entry more than stateCount: with a count of 3, a looping chain
    // stops at 4 entries.
    for (const State* at = &state; at != nullptr && chain.size() <= stateCount; at = at->superState)
        chain.push_back(at);
    return chain;
}

// A state's own transitions in the order written.
std::vector<const Transition*> transitionsOf(const State& state) {
    std::vector<const Transition*> written;
    for (const Transition* at = state.transitions; at != nullptr; at = at->next)
        written.push_back(at);
    // The list links the last written transition first, so it is turned round; stateHover relies
    // on this to let the first written one win for an event.
    std::reverse(written.begin(), written.end());
    return written;
}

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
    if (state == nullptr)
        return "state " + codeSpan(name) + ", never declared in a head";
    std::vector<const State*> chain = chainOf(*state, index.model().stateNames.size());
    std::string text = "**" + std::string(name) + "**: " + describeKind(*state);
    // chain[0] is the state itself, so this line appears from two super states up and the loop
    // starts at 1.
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
            // insert reports false for an event already listed: if the state sends go to A and its
            // super state sends go to B, only A is listed.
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
                // Leaves the lambda, not eventHover, so a state with several transitions on the
                // event is listed once.
                return;
            }
    });
    // The walk follows the hierarchy, so the sort by head offset puts the names in text order.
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

} // namespace

Json hover(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    std::optional<IndexedToken> token = nameAtPosition(snapshot, requestPosition(request));
    // A null result tells the client there is nothing to show; action and header file names get it
    // too, below.
    if (!token)
        return nullptr;
    NameKind kind = nameKindOf(token->role);
    std::string text;
    if (kind == NameKind::STATE)
        text = stateHover(snapshot.index(), token->text);
    else if (kind == NameKind::EVENT)
        text = eventHover(snapshot.index(), token->text);
    else
        return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", toJson(rangeOf(snapshot, *token))}};
}

} // namespace fsm2cpp
