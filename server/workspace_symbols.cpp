#include "server/features.h"

#include <cctype>

namespace fsm2cpp {

namespace {

enum SymbolKind { MODULE = 2, CLASS = 5, INTERFACE = 11 };

// Past this many, the answer is cut short: a query of one letter over a large machine would
// otherwise list every state.
constexpr std::size_t mostSymbols = 1000;

// Whether the name holds the query's characters in order, ignoring case.
bool matches(std::string_view name, std::string_view query) {
    std::size_t at = 0;
    for (char c : name)
        if (at < query.size() && std::tolower(static_cast<unsigned char>(c)) ==
                                     std::tolower(static_cast<unsigned char>(query[at])))
            ++at;
    return at == query.size();
}

Json symbolOf(std::string_view name, int kind, const std::string& uri, const ProtocolRange& range,
              std::string_view container) {
    Json symbol = Json::object();
    symbol["name"] = name;
    symbol["kind"] = kind;
    symbol["location"] = locationOf(uri, range);
    if (!container.empty())
        symbol["containerName"] = container;
    return symbol;
}

} // namespace

Json workspaceSymbols(const Json& params, const OpenDocuments& documents) {
    std::string query = stringMember(params, "query");
    Json symbols = Json::array();
    for (const auto& entry : documents) {
        // A named reference, not a structured binding, so that the lambda below may use it in
        // C++17 (clang refuses to capture a binding).
        const std::string& uri = entry.first;
        const Snapshot& snapshot = entry.second->snapshot();
        const DocumentIndex& index = snapshot.index();
        const StateModel& model = index.model();
        for (const HeaderItem& item : model.headerItems)
            if (item.kind == HeaderItem::FSM_NAME && matches(item.text, query) &&
                symbols.size() < mostSymbols)
                symbols.push_back(
                    symbolOf(item.text, MODULE, uri, snapshot.lines().rangeOf(item.namePlace), ""));
        forEachStateDepthFirst(model.topStates, [&](const State& state) {
            if (symbols.size() >= mostSymbols || !matches(state.name->name(), query))
                return;
            std::string_view container = state.superState != nullptr
                                             ? state.superState->name->name()
                                             : std::string_view(model.fsmName);
            ProtocolRange range =
                snapshot.lines().rangeOf(index.beginOf(state), index.endOf(state));
            symbols.push_back(symbolOf(state.name->name(),
                                       isAbstract(state.kind) ? INTERFACE : CLASS, uri, range,
                                       container));
        });
    }
    return symbols;
}

} // namespace fsm2cpp
