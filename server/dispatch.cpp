/*
 * Binds the protocol's feature methods to their handlers through one constant table, which both
 * functions here read. findFeature picks the row for a method, and addFeatureCapabilities turns
 * the rows into what the server announces. Each row sets exactly one of its three handler pointers
 * and leaves the others null, so a caller has to test which one is set before calling it.
 */
#include "server/dispatch.h"

#include <nlohmann/json.hpp>

namespace fsm2cpp {

namespace {

// Each row: the method; its handler on a document, on the workspace, or writing JSON text; the
// capability that announces it and its options; whether a closed document gets [] or null.
constexpr Feature features[] = {
    {"textDocument/documentSymbol", documentSymbols, nullptr, nullptr, "documentSymbolProvider",
     "true", true},
    {"textDocument/definition", definition, nullptr, nullptr, "definitionProvider", "true", false},
    {"textDocument/references", references, nullptr, nullptr, "referencesProvider", "true", true},
    {"textDocument/prepareRename", prepareRename, nullptr, nullptr, "renameProvider",
     R"({"prepareProvider": true})", false},
    {"textDocument/rename", rename, nullptr, nullptr, "", "", false},
    {"textDocument/hover", hover, nullptr, nullptr, "hoverProvider", "true", false},
    {"textDocument/completion", completion, nullptr, nullptr, "completionProvider",
     R"({"triggerCharacters": [":"]})", true},
    {"textDocument/codeAction", codeActions, nullptr, nullptr, "codeActionProvider",
     R"({"codeActionKinds": ["quickfix"]})", true},
    {"textDocument/formatting", formatting, nullptr, nullptr, "documentFormattingProvider", "true",
     false},
    {"textDocument/rangeFormatting", rangeFormatting, nullptr, nullptr,
     "documentRangeFormattingProvider", "true", false},
    {"textDocument/documentHighlight", documentHighlight, nullptr, nullptr,
     "documentHighlightProvider", "true", true},
    {"textDocument/foldingRange", foldingRanges, nullptr, nullptr, "foldingRangeProvider", "true",
     true},
    {"textDocument/inlayHint", inlayHints, nullptr, nullptr, "inlayHintProvider", "true", true},
    {"textDocument/semanticTokens/full", nullptr, nullptr, semanticTokensFull,
     "semanticTokensProvider", semanticTokensOptions, false},
    {"textDocument/semanticTokens/full/delta", nullptr, nullptr, semanticTokensDelta, "", "",
     false},
    {"workspace/symbol", nullptr, workspaceSymbols, nullptr, "workspaceSymbolProvider", "true",
     true},
    {"textDocument/documentLink", documentLinks, nullptr, nullptr, "documentLinkProvider",
     R"({"resolveProvider": false})", true},
};

} // namespace

// Compares the whole name, case included. The pointer leads into the constant table, so it stays
// valid for the whole run and is not the caller's to free.
const Feature* findFeature(std::string_view method) {
    for (const Feature& feature : features)
        if (feature.method == method)
            return &feature;
    return nullptr;
}

// Rows with an empty capability are skipped because another row speaks for them: rename goes with
// prepareRename's renameProvider, and the token delta with the options of the full tokens. The
// other rows need options that are valid JSON, since parse throws otherwise.
void addFeatureCapabilities(Json& capabilities) {
    for (const Feature& feature : features)
        if (!feature.capability.empty())
            capabilities[std::string(feature.capability)] = Json::parse(feature.options);
}

} // namespace fsm2cpp
