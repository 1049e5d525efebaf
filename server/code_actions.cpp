/*
 * Offers the checker's mechanical repairs as quick fixes. codeActions picks the findings that have
 * fixes and meet the client's range, and textEdits turns each fix into protocol edits. Each action
 * carries the diagnostic it answers, so the client can pair the two.
 */
#include "server/features.h"

namespace fsm2cpp {

namespace {

// Whether the client asks for quick fixes: it names no kinds, or "quickfix" or a kind above it.
bool wantsQuickFixes(const Json& params) {
    // A missing or malformed filter counts as no filter, while an empty array names no kind that
    // matches and so gets no fixes.
    if (!params.contains("context") || !params["context"].is_object() ||
        !params["context"].contains("only") || !params["context"]["only"].is_array())
        return true;
    for (const Json& kind : params["context"]["only"])
        if (kind == "quickfix" || kind == "")
            return true;
    return false;
}

// Ranges that only touch also meet, so an empty range, a bare cursor, gets the fixes at either
// edge of a finding: one from column 4 to 9 meets a cursor at 9 but not at 10.
bool meets(const ProtocolRange& a, const ProtocolRange& b) {
    return !(a.end < b.start) && !(b.end < a.start);
}

// A replacement's line feeds as the document writes its line ends.
std::string withLineEnds(const std::string& text, bool crLf) {
    if (!crLf)
        return text;
    std::string written;
    for (char c : text) {
        // Every line feed gains a carriage return, so replacements must arrive with bare line
        // feeds.
        if (c == '\n')
            written += '\r';
        written += c;
    }
    return written;
}

// A fix's edits, from the front end's lines and columns to the client's positions.
Json textEdits(const Snapshot& snapshot, const FixIt& fix) {
    const LineTable& lines = snapshot.lines();
    bool crLf = snapshot.analysis().crLfLineEnds;
    Json edits = Json::array();
    for (const TextEdit& edit : fix.edits) {
        std::size_t begin = lines.frontEndOffset(edit.line, edit.column);
        std::size_t end = lines.frontEndOffset(edit.endLine, edit.endColumn);
        Json json = Json::object();
        json["range"] = toJson(lines.rangeOf(begin, end));
        json["newText"] = withLineEnds(edit.replacement, crLf);
        edits.push_back(std::move(json));
    }
    return edits;
}

} // namespace

Json codeActions(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    Json actions = Json::array();
    if (!wantsQuickFixes(request.params))
        return actions;
    ProtocolRange wanted = rangeOf(member(request.params, "range"));
    for (const Finding& finding : snapshot.findings().findings) {
        if (finding.fixes.empty() || !meets(snapshot.lines().rangeOf(finding.place), wanted))
            continue;
        // Built once and copied into each of the finding's actions.
        Json diagnostic = diagnosticOf(snapshot, request.uri, finding);
        for (std::size_t i = 0; i < finding.fixes.size(); ++i) {
            Json action = Json::object();
            action["title"] = finding.fixes[i].title;
            action["kind"] = "quickfix";
            action["diagnostics"] = Json::array({diagnostic});
            // Only a finding's first fix is marked as preferred, so the order of fixes matters.
            action["isPreferred"] = i == 0;
            action["edit"]["changes"][request.uri] = textEdits(snapshot, finding.fixes[i]);
            actions.push_back(std::move(action));
        }
    }
    return actions;
}

} // namespace fsm2cpp
