/*
 * Builds the outline of a document: first the header items in the model's order, then the top
 * states in text order with their sub states nested inside. stateSymbols and stateSymbol call each
 * other, the level rising by one with each nesting, until the depth limit ends the recursion and
 * the remaining descendants are put in one flat list.
 */
#include "server/features.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// The protocol's numbers for the kinds of symbol used here.
enum SymbolKind {
    FILE_SYMBOL = 1,
    MODULE = 2,
    CLASS = 5,
    PROPERTY = 7,
    INTERFACE = 11,
    STRING = 15
};

// States deeper than this in the outline are shown as children of their ancestor at this depth,
// so that a long chain of super states cannot exhaust the stack.
constexpr int deepestOutlineLevel = 64;

Json headerSymbol(const HeaderItem& item, const LineTable& lines) {
    // Both arrays are indexed by item.kind, so their order must stay that of HeaderItem's
    // enumerators.
    static constexpr const char* keywords[] = {"FSMName", "Context", "Initial", "Header",
                                               "Version"};
    static constexpr int kinds[] = {MODULE, CLASS, PROPERTY, FILE_SYMBOL, STRING};
    bool isVersion = item.kind == HeaderItem::VERSION;
    std::size_t begin = lines.beginOf(item.keywordPlace);
    std::size_t end = isVersion ? lines.endOf(item.keywordPlace) : lines.endOf(item.namePlace);
    const SourcePlace& selected = isVersion ? item.keywordPlace : item.namePlace;
    std::string name = item.text;
    // Line ends at the back of the item's text are dropped, so "1.0\r\n" is shown as "1.0".
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    // The protocol does not accept an empty symbol name, so the keyword stands in.
    if (name.empty())
        name = keywords[item.kind];
    return {{"name", name},
            {"detail", keywords[item.kind]},
            {"kind", kinds[item.kind]},
            {"range", toJson(lines.rangeOf(begin, end))},
            {"selectionRange", toJson(lines.rangeOf(selected))}};
}

void sortInTextOrder(const DocumentIndex& index, std::vector<const State*>& states) {
    std::sort(states.begin(), states.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
}

Json stateSymbol(const Snapshot& snapshot, const State& state, int level);

// Takes the first of a list of siblings linked by next. They are sorted by their place in the
// text, so the outline does not depend on the order of the links.
Json stateSymbols(const Snapshot& snapshot, const State* first, int level) {
    const DocumentIndex& index = snapshot.index();
    std::vector<const State*> states;
    Json symbols = Json::array();
    if (level < deepestOutlineLevel) {
        for (const State* at = first; at != nullptr; at = at->next)
            states.push_back(at);
        sortInTextOrder(index, states);
        for (const State* state : states)
            symbols.push_back(stateSymbol(snapshot, *state, level));
        return symbols;
    }
    // At the limit the siblings and their descendants are gathered together, then sorted as one
    // list.
    forEachStateDepthFirst(first, [&](const State& state) { states.push_back(&state); });
    sortInTextOrder(index, states);
    for (const State* state : states) {
        Json symbol = stateSymbol(snapshot, *state, level);
        symbol.erase("children");
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

Json stateSymbol(const Snapshot& snapshot, const State& state, int level) {
    const DocumentIndex& index = snapshot.index();
    const LineTable& lines = snapshot.lines();
    std::string detail = describeKind(state);
    // The backquotes of describeKind are meant for Markdown, but a symbol's detail is plain text:
    // "sub state of `A`" becomes "sub state of 'A'".
    std::replace(detail.begin(), detail.end(), '`', '\'');
    Json symbol = Json::object();
    symbol["name"] = state.name->name();
    symbol["detail"] = std::move(detail);
    symbol["kind"] = isAbstract(state.kind) ? INTERFACE : CLASS;
    // The protocol wants the selection range inside the full range, so the block must enclose the
    // stretch from beginOf to endOf.
    symbol["range"] = toJson(lines.rangeOf(index.blockBeginOf(state), index.blockEndOf(state)));
    symbol["selectionRange"] = toJson(lines.rangeOf(index.beginOf(state), index.endOf(state)));
    // A state at level 63 still gets children, made at level 64 as the flat list; a state at level
    // 64 gets none.
    if (state.subStates != nullptr && level < deepestOutlineLevel)
        symbol["children"] = stateSymbols(snapshot, state.subStates, level + 1);
    return symbol;
}

} // namespace

Json documentSymbols(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    Json symbols = Json::array();
    for (const HeaderItem& item : snapshot.index().model().headerItems)
        symbols.push_back(headerSymbol(item, snapshot.lines()));
    for (Json& state : stateSymbols(snapshot, snapshot.index().model().topStates, 0))
        symbols.push_back(std::move(state));
    return symbols;
}

} // namespace fsm2cpp
