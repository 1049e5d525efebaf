// The language features as the protocol asks for them. Each request handler reads the request's
// parameters, asks the editor layer (editor/features.h) for its values on the snapshot of the
// document it names, and gives them as the protocol's JSON; positions come in and ranges go out
// in the document's position encoding. server/dispatch.cpp lists them with their methods and
// capabilities.
#pragma once

#include "editor/features.h"
#include "server/document.h"
#include "server/protocol.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

using OpenDocuments = std::map<std::string, std::unique_ptr<Document>>;

// A request on one open document.
struct Request {
    const Json& params;
    const std::string& uri;
    const Snapshot& snapshot; // the document's current version
    DocumentCache& cache;
};

// fsmcheck's findings as diagnostics, each note as related information in the same document.
Json diagnosticsOf(const Snapshot& snapshot, const std::string& uri);
Json diagnosticOf(const EditorFinding& finding, const std::string& uri);

// The fixes of the findings whose ranges meet the request's range, each a quick fix that
// carries its diagnostic and its edit of the document.
Json codeActions(const Request& request);

// The header items, then the states as a tree in which super states hold their sub states.
Json documentSymbols(const Request& request);

// The name in the first head of the state mentioned at the position; null elsewhere.
Json definition(const Request& request);

// Every mention of the state, event or action at the position, the declaring head's only
// when includeDeclaration.
Json references(const Request& request);

// The range and text of the name at the position when it can be renamed; null elsewhere.
Json prepareRename(const Request& request);

// A WorkspaceEdit that renames every mention of the name at the position; a RequestError
// with the reason when the new name cannot be taken.
Json rename(const Request& request);

// A state's kind, super states and the transition taken on each event; an event's handlers.
Json hover(const Request& request);

// State names where a next state, a super state or the initial state stands; the header
// keywords before the first "{".
Json completion(const Request& request);

// Each Header name whose file exists beside the document, as a link to that file.
Json documentLinks(const Request& request);

// Every mention of the name at the position, the head that declares a state as written.
Json documentHighlight(const Request& request);

// The state list, each state's block, action lists and comments that span lines.
Json foldingRanges(const Request& request);

// After each head of a state with a super state, how many transitions it inherits.
Json inlayHints(const Request& request);

// The semantic tokens of the whole document, as JSON text; and as the edits from those last
// sent (previousResultId), or the whole again when those are not the last. The legend's types
// are in the order of editor/features.h's SemanticTokenType.
inline constexpr std::string_view semanticTokensOptions =
    R"({"legend": {"tokenTypes": ["keyword", "namespace", "type", "class", "interface", "event",)"
    R"( "function", "string", "comment"], "tokenModifiers": ["declaration"]},)"
    R"( "full": {"delta": true}, "range": false})";
std::string semanticTokensFull(const Request& request);
std::string semanticTokensDelta(const Request& request);

// fsmfmt's layout as the edits of the lines that change; for a range, the layout of the whole
// header or state blocks it touches. A RequestError for a text that does not parse.
Json formatting(const Request& request);
Json rangeFormatting(const Request& request);

// The machines and states of every open document whose names hold the query's characters in
// order, ignoring case.
Json workspaceSymbols(const Json& params, const OpenDocuments& documents);

} // namespace fsm2cpp
