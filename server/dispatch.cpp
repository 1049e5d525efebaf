#include "server/dispatch.h"

namespace fsm2cpp {

namespace {

constexpr Feature features[] = {
    {"textDocument/documentSymbol", documentSymbols, nullptr, "documentSymbolProvider", "true",
     true},
    {"textDocument/definition", definition, nullptr, "definitionProvider", "true", false},
    {"textDocument/references", references, nullptr, "referencesProvider", "true", true},
    {"textDocument/prepareRename", prepareRename, nullptr, "renameProvider",
     R"({"prepareProvider": true})", false},
    {"textDocument/rename", rename, nullptr, "", "", false},
    {"textDocument/hover", hover, nullptr, "hoverProvider", "true", false},
    {"textDocument/completion", completion, nullptr, "completionProvider",
     R"({"triggerCharacters": [":"]})", true},
    {"textDocument/documentLink", documentLinks, nullptr, "documentLinkProvider",
     R"({"resolveProvider": false})", true},
};

} // namespace

const Feature* findFeature(std::string_view method) {
    for (const Feature& feature : features)
        if (feature.method == method)
            return &feature;
    return nullptr;
}

void addFeatureCapabilities(Json& capabilities) {
    for (const Feature& feature : features)
        if (!feature.capability.empty())
            capabilities[std::string(feature.capability)] = Json::parse(feature.options);
}

} // namespace fsm2cpp
