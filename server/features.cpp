/*
 * Translates between the protocol's JSON and the editor layer's values. A handler reads its
 * position, range or other parameters, asks the editor layer about the request's snapshot, and
 * passes the result through the small converters in the unnamed namespace. Where nothing is found
 * the answer is null or an empty array, while a refused rename or format leaves as a RequestError.
 * Only the semantic token handlers use the document's cache: each answer replaces the tokens and
 * result id there, and the next delta is computed against them.
 */
#include "server/features.h"
#include "server/uri.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>

namespace fsm2cpp {

namespace {

// The protocol's numbers for the editor layer's kinds.
int severityNumber(Severity severity) {
    // Every severity other than ERROR is sent as 2, the protocol's warning.
    return severity == Severity::ERROR ? 1 : 2;
}

int symbolKindNumber(SymbolKind kind) {
    // The enum's value is the index, so this table must keep the order of SymbolKind and hold a
    // number for each of its kinds.
    static constexpr int numbers[] = {1, 2, 5, 7, 11, 15}; // File, Module, Class, Property,
                                                           // Interface, String
    return numbers[int(kind)];
}

int completionKindNumber(CompletionKind kind) {
    // Indexed like the symbol kinds above: a CompletionKind of value 2 gives 8, Interface. A
    // change to the enum's order needs the same change here.
    static constexpr int numbers[] = {3, 7, 8, 14, 23}; // Function, Class, Interface, Keyword,
                                                        // Event
    return numbers[int(kind)];
}

int highlightKindNumber(HighlightKind kind) {
    // The protocol counts these from 1 and the enum from 0, so no table is needed as long as the
    // enum keeps this order.
    return int(kind) + 1; // Text, Read, Write
}

// The qualified call picks the function declared in fsm2cpp itself, not this overload in the
// unnamed namespace.
Json toJson(const EditorSpan& span) {
    return fsm2cpp::toJson(span.range);
}

Json locationOf(const std::string& uri, const EditorSpan& span) {
    return fsm2cpp::locationOf(uri, span.range);
}

Json textEdits(const std::vector<EditorEdit>& edits) {
    Json json = Json::array();
    for (const EditorEdit& edit : edits) {
        Json change = Json::object();
        change["range"] = toJson(edit.span);
        change["newText"] = edit.newText;
        json.push_back(std::move(change));
    }
    return json;
}

Json locations(const std::string& uri, const std::vector<EditorSpan>& spans) {
    Json json = Json::array();
    for (const EditorSpan& span : spans)
        json.push_back(locationOf(uri, span));
    return json;
}

// Whether the client asks for quick fixes: it names no kinds, or "quickfix" or a kind above it.
bool wantsQuickFixes(const Json& params) {
    // Each contains comes before the index it guards, because indexing a const JSON object by a
    // missing key is undefined. A context of the wrong type counts as no restriction.
    if (!params.contains("context") || !params["context"].is_object() ||
        !params["context"].contains("only") || !params["context"]["only"].is_array())
        return true;
    // The comparison is exact: a list holding only "refactor" gives false, and so does an empty
    // list, unlike a missing one.
    for (const Json& kind : params["context"]["only"])
        if (kind == "quickfix" || kind == "")
            return true;
    return false;
}

Json documentSymbolJson(const DocumentSymbol& symbol) {
    Json json = Json::object();
    json["name"] = symbol.name;
    json["detail"] = symbol.detail;
    json["kind"] = symbolKindNumber(symbol.kind);
    json["range"] = toJson(symbol.span);
    json["selectionRange"] = toJson(symbol.selection);
    // A symbol without children gets no children member at all; otherwise the function calls
    // itself, so its depth is that of the symbol tree.
    if (!symbol.children.empty()) {
        Json children = Json::array();
        for (const DocumentSymbol& child : symbol.children)
            children.push_back(documentSymbolJson(child));
        json["children"] = std::move(children);
    }
    return json;
}

// The file name that a refusal to format names: the last part of the document's path.
std::string fileNameOf(const std::string& uri) {
    std::optional<std::string> path = pathOfFileUri(uri);
    // For the path /a/door.fsm the last slash is at 2, so the name starts at 3. Without a slash
    // rfind gives npos, which plus one wraps to 0 and keeps the whole path. A URI that yields no
    // path is used as it stands.
    return path ? path->substr(path->rfind('/') + 1) : uri;
}

// Keeps a refusal apart from a text that needs no change: the first is an error with its reason,
// the second an empty array.
Json formatAnswer(const FormatEdits& edits) {
    if (!edits.formatted)
        throw RequestError{REQUEST_FAILED, edits.refusal};
    return textEdits(edits.edits);
}

// The protocol's encoding of the tokens: each one's line and start relative to the token
// before, its length, type and modifiers.
std::vector<std::uint32_t> encode(const std::vector<SemanticToken>& tokens) {
    std::vector<std::uint32_t> data;
    data.reserve(tokens.size() * 5);
    ProtocolPosition previous;
    for (const SemanticToken& token : tokens) {
        auto deltaLine = static_cast<std::uint32_t>(token.line - previous.line);
        auto deltaStart = static_cast<std::uint32_t>(
            deltaLine == 0 ? token.character - previous.character : token.character);
        data.insert(data.end(), {deltaLine, deltaStart, static_cast<std::uint32_t>(token.length),
                                 token.type, token.modifiers});
        previous = {token.line, token.character};
    }
    return data;
}

void appendNumbers(std::string& text, const std::uint32_t* first, const std::uint32_t* last) {
    // A 32-bit unsigned number has at most 10 digits, so to_chars always has room and its error
    // code needs no test. It writes no terminator, hence the append up to written.ptr.
    char digits[16];
    for (const std::uint32_t* at = first; at != last; ++at) {
        if (at != first)
            text += ',';
        auto written = std::to_chars(digits, digits + sizeof digits, *at);
        text.append(digits, written.ptr);
    }
}

// The numbers are written straight into the answer's text: as JSON values, the 2.5 million of
// a 100,000-transition description cost more than the rest of the answer.
std::string tokensText(const std::string& resultId, const std::vector<std::uint32_t>& data) {
    std::string text = "{\"resultId\":" + Json(resultId).dump() + ",\"data\":[";
    // Three bytes a number, comma included, is only an estimate; the string still grows if the
    // numbers run longer. The 2 is for the closing brackets.
    text.reserve(text.size() + data.size() * 3 + 2);
    appendNumbers(text, data.data(), data.data() + data.size());
    return text.append("]}");
}

// The current tokens, kept as the document's last sent under a new result id.
const std::vector<std::uint32_t>& currentTokens(const Request& request) {
    // Tokens and id are replaced together, so the id always names exactly the cached numbers. The
    // ids count up from "1", even when the tokens are unchanged. The returned reference is to the
    // cache itself, so the next call overwrites what it shows.
    DocumentCache& cache = request.cache;
    cache.semanticTokens = encode(semanticTokens(request.snapshot));
    cache.semanticTokensId = std::to_string(cache.nextResultId++);
    return cache.semanticTokens;
}

// params.position
ProtocolPosition requestPosition(const Request& request) {
    return positionOf(member(request.params, "position"));
}

} // namespace

// Both diagnosticsOf and codeActions build their diagnostics here, so the one a quick fix carries
// has the same form as the one in the document's list.
Json diagnosticOf(const EditorFinding& finding, const std::string& uri) {
    Json diagnostic = Json::object();
    diagnostic["range"] = toJson(finding.span);
    diagnostic["severity"] = severityNumber(finding.severity);
    diagnostic["code"] = finding.code;
    diagnostic["source"] = "fsmcheck";
    diagnostic["message"] = finding.message;
    if (!finding.notes.empty()) {
        Json related = Json::array();
        for (const EditorNote& note : finding.notes) {
            Json information = Json::object();
            information["location"] = locationOf(uri, note.span);
            information["message"] = note.message;
            related.push_back(std::move(information));
        }
        diagnostic["relatedInformation"] = std::move(related);
    }
    return diagnostic;
}

Json diagnosticsOf(const Snapshot& snapshot, const std::string& uri) {
    Json diagnostics = Json::array();
    for (const EditorFinding& finding : editorFindings(snapshot))
        diagnostics.push_back(diagnosticOf(finding, uri));
    return diagnostics;
}

// Each fix a quick fix that carries its diagnostic, the first of a finding's preferred.
Json codeActions(const Request& request) {
    Json actions = Json::array();
    // Tested before the range is read, so a client that wants other kinds gets an empty list
    // whatever its range holds.
    if (!wantsQuickFixes(request.params))
        return actions;
    ProtocolRange wanted = rangeOf(member(request.params, "range"));
    for (const EditorFinding& finding : fixableFindings(request.snapshot, wanted)) {
        // Built once for each finding and copied into the action of each of its fixes.
        Json diagnostic = diagnosticOf(finding, request.uri);
        for (std::size_t i = 0; i < finding.fixes.size(); ++i) {
            Json action = Json::object();
            action["title"] = finding.fixes[i].title;
            action["kind"] = "quickfix";
            action["diagnostics"] = Json::array({diagnostic});
            action["isPreferred"] = i == 0;
            // Indexing a missing member creates it, so this line makes the edit object, its
            // changes object and the entry for this document.
            action["edit"]["changes"][request.uri] = textEdits(finding.fixes[i].edits);
            actions.push_back(std::move(action));
        }
    }
    return actions;
}

Json documentSymbols(const Request& request) {
    Json symbols = Json::array();
    for (const DocumentSymbol& symbol : fsm2cpp::documentSymbols(request.snapshot))
        symbols.push_back(documentSymbolJson(symbol));
    return symbols;
}

Json definition(const Request& request) {
    std::optional<EditorSpan> span = definitionAt(request.snapshot, requestPosition(request));
    if (!span)
        return nullptr;
    return locationOf(request.uri, *span);
}

Json references(const Request& request) {
    // A request without the context or the member includes the declaration. A value that is
    // present must be the JSON boolean true: 1 or a string counts as false.
    bool includeDeclaration = true;
    const Json& params = request.params;
    ProtocolPosition position = requestPosition(request);
    if (params.contains("context") && params["context"].is_object() &&
        params["context"].contains("includeDeclaration"))
        includeDeclaration = params["context"]["includeDeclaration"] == true;
    return locations(request.uri, referencesAt(request.snapshot, position, includeDeclaration));
}

Json documentHighlight(const Request& request) {
    Json highlights = Json::array();
    for (const Highlight& highlight : highlightsAt(request.snapshot, requestPosition(request))) {
        Json json = Json::object();
        json["range"] = toJson(highlight.span);
        json["kind"] = highlightKindNumber(highlight.kind);
        highlights.push_back(std::move(json));
    }
    return highlights;
}

Json prepareRename(const Request& request) {
    std::optional<RenameTarget> target = renameTargetAt(request.snapshot, requestPosition(request));
    if (!target)
        return nullptr;
    // A braced list whose elements are all pairs led by a string becomes a JSON object, so this is
    // an object with two members, not an array of arrays.
    return {{"range", toJson(target->span)}, {"placeholder", target->placeholder}};
}

Json rename(const Request& request) {
    ProtocolPosition position = requestPosition(request);
    std::string newName = stringMember(request.params, "newName");
    // There are three outcomes: no name at the position answers null, a refused name is an error
    // that shows the reason, and anything else carries the edits.
    RenameOutcome outcome = renameAt(request.snapshot, position, newName);
    if (outcome.status == RenameOutcome::NO_NAME)
        return nullptr;
    if (outcome.status == RenameOutcome::REFUSED)
        throw RequestError{REQUEST_FAILED, outcome.reason};
    Json workspaceEdit = Json::object();
    // The edits are keyed by this document's URI alone, so a rename touches no other document.
    workspaceEdit["changes"][request.uri] = textEdits(outcome.edits);
    return workspaceEdit;
}

Json hover(const Request& request) {
    std::optional<HoverText> shown = hoverAt(request.snapshot, requestPosition(request));
    if (!shown)
        return nullptr;
    return {{"contents", {{"kind", "markdown"}, {"value", shown->markdown}}},
            {"range", toJson(shown->span)}};
}

Json completion(const Request& request) {
    Json answer = Json::array();
    for (const Completion& item : completionsAt(request.snapshot, requestPosition(request))) {
        Json json = Json::object();
        json["label"] = item.label;
        json["kind"] = completionKindNumber(item.kind);
        // The detail is optional in the protocol and is left out rather than sent empty.
        if (!item.detail.empty())
            json["detail"] = item.detail;
        answer.push_back(std::move(json));
    }
    return answer;
}

Json documentLinks(const Request& request) {
    Json links = Json::array();
    std::optional<std::string> path = pathOfFileUri(request.uri);
    // Header names are looked up beside the document, so one whose URI gives no file path has no
    // directory to search and gets no links.
    if (!path)
        return links;
    std::string directory = std::filesystem::path(*path).parent_path().string();
    // Each link is sent complete with its target, in keeping with the resolveProvider of false
    // that the dispatch table announces.
    for (const HeaderLink& link : headerLinks(request.snapshot, directory))
        links.push_back({{"range", toJson(link.span)}, {"target", fileUriOfPath(link.path)}});
    return links;
}

Json foldingRanges(const Request& request) {
    Json ranges = Json::array();
    for (const FoldingRange& fold : fsm2cpp::foldingRanges(request.snapshot)) {
        Json range = Json::object();
        // Only lines are sent, without characters, so by the protocol a fold runs from the end of
        // its first line to the end of its last.
        range["startLine"] = fold.startLine;
        range["endLine"] = fold.endLine;
        if (fold.comment)
            range["kind"] = "comment";
        ranges.push_back(std::move(range));
    }
    return ranges;
}

Json inlayHints(const Request& request) {
    ProtocolRange range = rangeOf(member(request.params, "range"));
    Json hints = Json::array();
    for (const InlayHint& hint : fsm2cpp::inlayHints(request.snapshot, range)) {
        Json json = Json::object();
        json["position"] = toJson(hint.position);
        json["label"] = hint.label;
        json["paddingLeft"] = true;
        hints.push_back(std::move(json));
    }
    return hints;
}

std::string semanticTokensFull(const Request& request) {
    // This call must come before the id is read, because it sets the new id in the cache.
    const std::vector<std::uint32_t>& data = currentTokens(request);
    return tokensText(request.cache.semanticTokensId, data);
}

std::string semanticTokensDelta(const Request& request) {
    DocumentCache& cache = request.cache;
    std::string previousId = stringMember(request.params, "previousResultId");
    // Before any tokens are sent the cached id is empty, and a client that sent an empty id would
    // match it; the second test makes that case a full answer too.
    if (previousId != cache.semanticTokensId || cache.semanticTokensId.empty())
        return semanticTokensFull(request);
    // The old numbers must be moved out first: currentTokens overwrites the cache, and after
    // refers to that same vector.
    std::vector<std::uint32_t> before = std::move(cache.semanticTokens);
    const std::vector<std::uint32_t>& after = currentTokens(request);
    // One edit: what lies between the common beginning and the common end.
    std::size_t prefix = 0;
    // The comparison is by single numbers, not whole tokens, as the protocol's start and
    // deleteCount also count numbers. From 0,0,3,1,0 to 0,0,5,1,0 the prefix is 2 and the suffix
    // 2, so the edit starts at 2, deletes 1 and inserts 5.
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // Leaving out the prefix on both sides keeps the two parts from overlapping. From 1,1 to 1,1,1
    // the prefix is 2 and nothing of the old list remains, so the suffix is 0 and the edit inserts
    // one number at 2.
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    // The id is already the new one here, so the client's next delta request names the tokens this
    // answer leads to.
    std::string text = "{\"resultId\":" + Json(cache.semanticTokensId).dump() + ",\"edits\":[";
    // False only when the prefix covers both lists, that is, when nothing changed; the edits are
    // then an empty array under the new id.
    if (prefix != before.size() || prefix != after.size()) {
        text += "{\"start\":" + std::to_string(prefix) +
                ",\"deleteCount\":" + std::to_string(before.size() - prefix - suffix) +
                ",\"data\":[";
        appendNumbers(text, after.data() + prefix, after.data() + after.size() - suffix);
        text += "]}";
    }
    return text + "]}";
}

Json formatting(const Request& request) {
    return formatAnswer(formattingEdits(request.snapshot, fileNameOf(request.uri)));
}

Json rangeFormatting(const Request& request) {
    ProtocolRange range;
    // With an unusable range the whole text is formatted just for its refusal, which then replaces
    // the range error. If the text does format, those edits are dropped and the range error is
    // thrown on.
    try {
        range = rangeOf(member(request.params, "range"));
    } catch (const RequestError&) {
        formatting(request); // a text that does not parse is refused first
        throw;
    }
    return formatAnswer(rangeFormattingEdits(request.snapshot, fileNameOf(request.uri), range));
}

// Past this many, the answer is cut short: a query of one letter over a large machine would
// otherwise list every state.
constexpr std::size_t mostSymbols = 1000;

Json workspaceSymbols(const Json& params, const OpenDocuments& documents) {
    std::string query = stringMember(params, "query");
    Json symbols = Json::array();
    // The limit is shared by all documents, which come in order of URI: after 940 symbols the next
    // document may add 60, and after 1000 the rest are asked for 0. The editor function must keep
    // to its limit, since the unsigned subtraction would wrap if the array grew past it.
    for (const auto& [uri, document] : documents)
        for (const WorkspaceSymbol& symbol :
             fsm2cpp::workspaceSymbols(document->snapshot(), query, mostSymbols - symbols.size())) {
            Json json = Json::object();
            json["name"] = symbol.name;
            json["kind"] = symbolKindNumber(symbol.kind);
            json["location"] = locationOf(uri, symbol.span);
            if (!symbol.container.empty())
                json["containerName"] = symbol.container;
            symbols.push_back(std::move(json));
        }
    return symbols;
}

} // namespace fsm2cpp
