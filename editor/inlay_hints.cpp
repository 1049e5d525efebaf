#include "editor/features.h"

#include <set>

namespace fsm2cpp {

namespace {

// The ancestors a request may walk in all: a chain of super states a hundred thousand deep
// costs its depth for each head, so past this the hints stop rather than the server.
constexpr std::size_t walkBudget = 2000000;

// The events that the state's super states handle and the state does not: the transitions its
// generated class inherits, each event once, the nearest super state's.
std::size_t inheritedTransitions(const State& state, std::size_t& budget) {
    std::set<std::string_view> handled;
    for (const Transition* at = state.transitions; at != nullptr; at = at->next)
        handled.insert(at->event->name());
    std::size_t inherited = 0;
    for (const State* owner = state.superState; owner != nullptr && budget > 0;
         owner = owner->superState, --budget)
        for (const Transition* at = owner->transitions; at != nullptr; at = at->next)
            if (handled.insert(at->event->name()).second)
                ++inherited;
    return inherited;
}

} // namespace

std::vector<InlayHint> inlayHints(const Snapshot& snapshot, const ProtocolRange& range) {
    const DocumentIndex& index = snapshot.index();
    const LineTable& lines = snapshot.lines();
    std::size_t begin = lines.offsetOf(range.start);
    std::size_t end = lines.offsetOf(range.end);
    const std::vector<Token>& tokens = index.analysis().tokens;
    std::size_t budget = walkBudget;
    std::vector<InlayHint> hints;
    for (const IndexedHead& head : index.heads()) {
        const State* state = head.state;
        if (state == nullptr || state->superState == nullptr || budget == 0)
            continue;
        // After the head: past ")" and ": Super" up to the block's "{".
        std::size_t last = head.nameToken;
        while (last + 1 < head.endToken && tokens[last + 1].code != '{')
            ++last;
        std::size_t at = index.token(last).end;
        if (at < begin || at > end)
            continue;
        std::size_t count = inheritedTransitions(*state, budget);
        hints.push_back({lines.positionOf(at),
                         std::to_string(count) +
                             (count == 1 ? " inherited transition" : " inherited transitions")});
    }
    return hints;
}

} // namespace fsm2cpp
