/*
 * Lists a snapshot's names in three ways: as a nested outline, as flat search results and as links
 * to header files. The outline puts the header items first and then the states, with stateSymbols
 * and stateSymbol calling each other down the tree of sub-states until the depth limit. The search
 * walks the same states without nesting and stops adding results at the caller's limit.
 * headerLinks works from tokens and also asks the file system, so its answer can change while the
 * snapshot stays the same.
 */
#include "editor/describe.h"
#include "editor/features.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace fsm2cpp {

namespace {

// States deeper than this in the outline are shown as children of their ancestor at this depth,
// so that a long chain of super states cannot exhaust the stack.
constexpr int deepestOutlineLevel = 64;

DocumentSymbol headerSymbol(const HeaderItem& item, const LineTable& lines) {
    // This table and the next are indexed by item.kind, so their order must follow the kinds of
    // HeaderItem.
    static constexpr const char* keywords[] = {"FSMName", "Context", "Initial", "Header",
                                               "Version"};
    static constexpr SymbolKind kinds[] = {SymbolKind::MODULE, SymbolKind::CLASS,
                                           SymbolKind::PROPERTY, SymbolKind::FILE,
                                           SymbolKind::STRING};
    bool isVersion = item.kind == HeaderItem::VERSION;
    std::size_t begin = lines.beginOf(item.keywordPlace);
    // A version line is covered by its keyword place alone. The other items run from the keyword
    // to the end of the name, and only the name is selected.
    std::size_t end = isVersion ? lines.endOf(item.keywordPlace) : lines.endOf(item.namePlace);
    const SourcePlace& selected = isVersion ? item.keywordPlace : item.namePlace;
    DocumentSymbol symbol;
    symbol.name = item.text;
    while (!symbol.name.empty() && (symbol.name.back() == '\n' || symbol.name.back() == '\r'))
        symbol.name.pop_back();
    // The text may have held nothing but line ends, and the outline entry still needs a name to
    // show.
    if (symbol.name.empty())
        symbol.name = keywords[item.kind];
    symbol.detail = keywords[item.kind];
    symbol.kind = kinds[item.kind];
    symbol.span = spanOf(lines, begin, end);
    symbol.selection = spanOf(lines, selected);
    return symbol;
}

void sortInTextOrder(const DocumentIndex& index, std::vector<const State*>& states) {
    // Sorts by where each state begins in the text, as the order of the model's lists is not
    // relied on. Only pointers move, and the states stay where they are.
    std::sort(states.begin(), states.end(), [&](const State* a, const State* b) {
        return index.beginOf(*a) < index.beginOf(*b);
    });
}

// Declared ahead because stateSymbols and stateSymbol call each other.
DocumentSymbol stateSymbol(const Snapshot& snapshot, const State& state, int level);

std::vector<DocumentSymbol> stateSymbols(const Snapshot& snapshot, const State* first, int level) {
    std::vector<const State*> states;
    // In a chain of 70 states, s0 to s69, s0 is at level 0 and each state nests in the one before
    // down to s63. The call for its sub-states has level 64 and collects s64 to s69 as one flat
    // list, so s63 gets six children.
    if (level < deepestOutlineLevel)
        for (const State* at = first; at != nullptr; at = at->next)
            states.push_back(at);
    else
        forEachStateDepthFirst(first, [&](const State& state) { states.push_back(&state); });
    sortInTextOrder(snapshot.index(), states);
    std::vector<DocumentSymbol> symbols;
    symbols.reserve(states.size());
    for (const State* state : states)
        symbols.push_back(stateSymbol(snapshot, *state, level));
    return symbols;
}

DocumentSymbol stateSymbol(const Snapshot& snapshot, const State& state, int level) {
    const DocumentIndex& index = snapshot.index();
    DocumentSymbol symbol;
    symbol.name = std::string(state.name->name());
    symbol.detail = describeKind(state);
    std::replace(symbol.detail.begin(), symbol.detail.end(), '`', '\'');
    symbol.kind = isAbstract(state.kind) ? SymbolKind::INTERFACE : SymbolKind::CLASS;
    symbol.span = spanOf(snapshot.lines(), index.blockBeginOf(state), index.blockEndOf(state));
    symbol.selection = spanOf(snapshot.lines(), index.beginOf(state), index.endOf(state));
    // At the limit the descendants are already in the same list as this state, so giving it
    // children would show them twice and let the recursion go on.
    if (state.subStates != nullptr && level < deepestOutlineLevel)
        symbol.children = stateSymbols(snapshot, state.subStates, level + 1);
    return symbol;
}

// Whether the name holds the query's characters in order, ignoring case.
bool matches(std::string_view name, std::string_view query) {
    // Counts the query characters found so far. For "opd" and "OpenDoor" it grows at O, p and D to
    // 3, a match; "dd" stops at 1 and fails. An empty query matches every name.
    std::size_t at = 0;
    for (char c : name)
        if (at < query.size() && std::tolower(static_cast<unsigned char>(c)) ==
                                     std::tolower(static_cast<unsigned char>(query[at])))
            ++at;
    return at == query.size();
}

} // namespace

std::vector<DocumentSymbol> documentSymbols(const Snapshot& snapshot) {
    std::vector<DocumentSymbol> symbols;
    for (const HeaderItem& item : snapshot.index().model().headerItems)
        symbols.push_back(headerSymbol(item, snapshot.lines()));
    // Level 0 is where the depth limit starts to count.
    for (DocumentSymbol& state : stateSymbols(snapshot, snapshot.index().model().topStates, 0))
        symbols.push_back(std::move(state));
    return symbols;
}

std::vector<WorkspaceSymbol> workspaceSymbols(const Snapshot& snapshot, std::string_view query,
                                              std::size_t room) {
    const DocumentIndex& index = snapshot.index();
    const StateModel& model = index.model();
    std::vector<WorkspaceSymbol> symbols;
    for (const HeaderItem& item : model.headerItems)
        if (item.kind == HeaderItem::FSM_NAME && matches(item.text, query) && symbols.size() < room)
            symbols.push_back(
                {item.text, SymbolKind::MODULE, spanOf(snapshot.lines(), item.namePlace), ""});
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        // The walk goes on when the room is used up, but each further state returns here before
        // its name is compared.
        if (symbols.size() >= room || !matches(state.name->name(), query))
            return;
        // A state without a super state is listed under the machine's name.
        std::string_view container = state.superState != nullptr ? state.superState->name->name()
                                                                 : std::string_view(model.fsmName);
        symbols.push_back({std::string(state.name->name()),
                           isAbstract(state.kind) ? SymbolKind::INTERFACE : SymbolKind::CLASS,
                           spanOf(snapshot.lines(), index.beginOf(state), index.endOf(state)),
                           std::string(container)});
    });
    return symbols;
}

std::vector<HeaderLink> headerLinks(const Snapshot& snapshot, const std::string& directory) {
    std::vector<HeaderLink> links;
    const DocumentIndex& index = snapshot.index();
    const std::vector<Token>& tokens = index.analysis().tokens;
    for (std::size_t number = 0; number < index.tokenCount(); ++number) {
        if (tokens[number].role != TokenRole::HEADER_FILE)
            continue;
        IndexedToken token = index.token(number);
        // An absolute path in the description replaces the directory, as the path operator /
        // defines.
        std::filesystem::path file = std::filesystem::path(directory) / token.text;
        std::error_code error;
        // With the error code the call does not throw; a path that cannot be examined counts as no
        // file and gets no link.
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        links.push_back({spanOf(snapshot, token), file.string()});
    }
    return links;
}

} // namespace fsm2cpp
