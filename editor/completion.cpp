#include "editor/features.h"

#include <algorithm>
#include <set>

namespace fsm2cpp {

namespace {

using Item = Completion;

// A state declared by a head, in the model or in the tokens after a stopped parse.
struct DeclaredState {
    std::string_view name;
    bool abstract;
    std::size_t begin;
};

// The heads among the tokens the parser did not take, found by their form: a name in the state
// list (one brace deep) followed by "{" or ":", or in parentheses for a super state.
void addUnparsedHeads(const DocumentIndex& index, std::vector<DeclaredState>& states) {
    int depth = 0;
    for (std::size_t i = 0; i < index.parsedTokenCount(); ++i) {
        int code = index.analysis().tokens[i].code;
        depth += code == '{' ? 1 : code == '}' ? -1 : 0;
    }
    for (std::size_t i = index.parsedTokenCount(); i < index.tokenCount(); ++i) {
        IndexedToken token = index.token(i);
        depth += token.code == '{' ? 1 : token.code == '}' ? -1 : 0;
        if (token.code != WORD || depth != 1 || i + 1 >= index.tokenCount())
            continue;
        int next = index.analysis().tokens[i + 1].code;
        bool inParentheses = i > 0 && index.analysis().tokens[i - 1].code == '(' && next == ')';
        if (inParentheses || next == '{' || next == ':')
            states.push_back({token.text, inParentheses, token.begin});
    }
}

// Every state a head declares anywhere in the text, in text order, each name once.
std::vector<DeclaredState> declaredStates(const DocumentIndex& index) {
    std::vector<DeclaredState> states;
    forEachStateDepthFirst(index.model().topStates, [&](const State& state) {
        states.push_back({state.name->name(), isAbstract(state.kind), index.beginOf(state)});
    });
    if (!index.complete())
        addUnparsedHeads(index, states);
    std::sort(states.begin(), states.end(),
              [](const DeclaredState& a, const DeclaredState& b) { return a.begin < b.begin; });
    std::set<std::string_view> seen;
    std::vector<DeclaredState> unique;
    for (const DeclaredState& state : states)
        if (seen.insert(state.name).second)
            unique.push_back(state);
    return unique;
}

std::vector<Item> stateItems(const DocumentIndex& index, bool abstract) {
    std::vector<Item> items;
    for (const DeclaredState& state : declaredStates(index))
        if (state.abstract == abstract)
            items.push_back({std::string(state.name),
                             abstract ? CompletionKind::INTERFACE : CompletionKind::CLASS,
                             abstract ? "super state" : "state"});
    return items;
}

// The state whose block holds the token: the last head before it.
const State* enclosingState(const DocumentIndex& index, std::size_t tokenNumber) {
    const std::vector<IndexedHead>& heads = index.heads();
    auto after = std::upper_bound(
        heads.begin(), heads.end(), tokenNumber,
        [](std::size_t at, const IndexedHead& head) { return at < head.nameToken; });
    return after == heads.begin() ? nullptr : (after - 1)->state;
}

// The events the state's super states handle and the state itself does not, nearest first.
std::vector<Item> inheritedEvents(const State* state) {
    std::vector<Item> items;
    if (state == nullptr)
        return items;
    std::set<std::string_view> seen;
    for (const Transition* at = state->transitions; at != nullptr; at = at->next)
        seen.insert(at->event->name());
    std::size_t guard = 0; // a chain never loops, but a bound costs nothing
    for (const State* owner = state->superState; owner != nullptr && guard < 100000;
         owner = owner->superState, ++guard) {
        std::vector<const Transition*> written;
        for (const Transition* at = owner->transitions; at != nullptr; at = at->next)
            written.push_back(at);
        for (auto at = written.rbegin(); at != written.rend(); ++at)
            if (seen.insert((*at)->event->name()).second)
                items.push_back({std::string((*at)->event->name()), CompletionKind::EVENT,
                                 "inherited from " + std::string(owner->name->name())});
    }
    return items;
}

std::vector<Item> actionItems(const StateModel& model) {
    std::vector<Item> items;
    for (const NameEntry* entry = model.actionNames.first(); entry != nullptr; entry = entry->next)
        items.push_back({std::string(entry->name()), CompletionKind::FUNCTION, "action"});
    std::reverse(items.begin(), items.end()); // registered newest first
    return items;
}

// Whether the token is the "{" of an action list: it follows a next state.
bool opensActionList(const std::vector<Token>& tokens, std::size_t number) {
    return tokens[number].code == '{' && number > 0 &&
           tokens[number - 1].role == TokenRole::NEXT_STATE;
}

// The "{" of the action list that the token stands in or closes, when it is one.
bool inActionList(const std::vector<Token>& tokens, std::size_t number) {
    if (opensActionList(tokens, number))
        return true;
    if (tokens[number].role != TokenRole::ACTION)
        return false;
    std::size_t at = number;
    while (at > 0 && tokens[at - 1].role == TokenRole::ACTION)
        --at;
    return at > 0 && opensActionList(tokens, at - 1);
}

// Whether an event may follow the token: it opens a state's block or ends a transition.
bool endsTransitionOrOpensBlock(const std::vector<Token>& tokens, std::size_t number) {
    const Token& token = tokens[number];
    TokenRole before = number > 0 ? tokens[number - 1].role : TokenRole::PUNCTUATION;
    if (token.code == '{') // a state's block: after its name, its super state or ")"
        return before == TokenRole::STATE_HEAD || before == TokenRole::BASE_STATE ||
               (number > 0 && tokens[number - 1].code == ')');
    if (token.code == '}') // the end of an action list
        return number > 0 && (inActionList(tokens, number - 1));
    return token.role == TokenRole::ACTION && before == TokenRole::NEXT_STATE;
}

} // namespace

std::vector<Completion> completionsAt(const Snapshot& snapshot, const ProtocolPosition& position) {
    if (!snapshot.lines().hasLine(position))
        return {};
    const DocumentIndex& index = snapshot.index();
    std::size_t offset = snapshot.lines().offsetOf(position);
    // Nothing is offered in a comment or a version line's text.
    std::optional<IndexedToken> holding = index.tokenHolding(offset);
    if (index.commentAround(index.analysisOffsetOf(offset)) != nullptr ||
        (holding && holding->code == VERSION_LINE))
        return {};
    // The word being typed, if any, is replaced by the item: the context is the token before it.
    std::optional<IndexedToken> word = index.nameAt(offset);
    std::optional<IndexedToken> before = index.tokenBefore(word ? word->begin : offset);
    int previous = before ? before->code : 0;
    if (offset <= index.headerEnd()) {
        if (previous == INITIAL_KW)
            return stateItems(index, false);
        if (previous == FSMNAME_KW || previous == CONTEXT_KW || previous == HEADER_KW)
            return {};
        std::vector<Item> keywords;
        for (const char* keyword : {"FSMName", "Context", "Initial", "Header", "Version"})
            keywords.push_back({keyword, CompletionKind::KEYWORD, ""});
        return keywords;
    }
    // Past a syntax error the parser took no token, so nothing tells what may stand there.
    if (!before || (!index.complete() && offset > index.stopOffset()))
        return {};
    if (previous == ':')
        return stateItems(index, true);
    if (before->role == TokenRole::EVENT)
        return stateItems(index, false);
    const std::vector<Token>& tokens = index.analysis().tokens;
    if (before->role == TokenRole::NEXT_STATE || inActionList(tokens, before->number))
        return actionItems(index.model());
    if (endsTransitionOrOpensBlock(tokens, before->number))
        return inheritedEvents(enclosingState(index, before->number));
    return {};
}

} // namespace fsm2cpp
