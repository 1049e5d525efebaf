#include "server/features.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

enum CompletionItemKind { CLASS_ITEM = 7, KEYWORD_ITEM = 14 };

Json completionItems(const std::vector<std::string>& labels, int kind) {
    Json items = Json::array();
    for (const std::string& label : labels) {
        Json item = Json::object();
        item["label"] = label;
        item["kind"] = kind;
        items.push_back(std::move(item));
    }
    return items;
}

// The declared states, abstract ones only when asked, in the order of their heads.
std::vector<std::string> stateNames(const DocumentIndex& index, bool abstractOnly) {
    std::vector<const State*> states;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        if (!abstractOnly || isAbstract(state.kind))
            states.push_back(&state);
    });
    std::sort(states.begin(), states.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
    std::vector<std::string> names;
    for (const State* state : states)
        names.emplace_back(state->name->name());
    return names;
}

} // namespace

Json completion(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    ProtocolPosition position = requestPosition(request);
    if (!snapshot.lines().hasLine(position))
        return Json::array();
    const DocumentIndex& index = snapshot.index();
    std::size_t offset = snapshot.lines().offsetOf(position);
    // The word being typed, if any, is replaced by the item: the context is the token before it.
    std::optional<IndexedToken> word = index.nameAt(offset);
    std::optional<IndexedToken> before = index.tokenBefore(word ? word->begin : offset);
    int previous = before ? before->code : 0;
    // Past a syntax error the parser took no token, so nothing tells what may stand there.
    bool known = index.complete() || offset <= index.stopOffset();
    if (offset <= index.headerEnd()) {
        if (previous == INITIAL_KW)
            return completionItems(stateNames(index, false), CLASS_ITEM);
        if (previous == FSMNAME_KW || previous == CONTEXT_KW || previous == HEADER_KW)
            return Json::array();
        return completionItems({"FSMName", "Context", "Initial", "Header", "Version"},
                               KEYWORD_ITEM);
    }
    if (!known)
        return Json::array();
    if (previous == ':')
        return completionItems(stateNames(index, true), CLASS_ITEM);
    if (before && before->role == TokenRole::EVENT)
        return completionItems(stateNames(index, false), CLASS_ITEM);
    return Json::array();
}

} // namespace fsm2cpp
