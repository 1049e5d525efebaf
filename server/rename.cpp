/*
 * Answers the two rename requests: one gives the range and current text of the name to be renamed,
 * the other a workspace edit with one text edit per mention. Before any edit is built, the new
 * name must be a valid one and unused within its kind, and the renamed text is analysed and
 * checked in memory, so that a rename that adds errors is refused with the first of them. The open
 * document is left as it is; applying the edits is up to the client.
 */
#include "server/features.h"
#include "server/names.h"

#include <map>

namespace fsm2cpp {

namespace {

// The text with every mention replaced by the new name.
std::string renamedText(const std::string& text, const std::vector<IndexedToken>& mentions,
                        const std::string& newName) {
    // Needs the mentions in ascending order and without overlap, since each round copies the text
    // from the end of the last mention to the start of this one. For "a b a" with mentions at 0-1
    // and 4-5 and the new name "xy", it appends "xy", then " b " and "xy", then an empty rest: "xy
    // b xy".
    std::string renamed;
    renamed.reserve(text.size() + mentions.size() * newName.size());
    std::size_t copied = 0;
    for (const IndexedToken& mention : mentions) {
        renamed.append(text, copied, mention.begin - copied).append(newName);
        copied = mention.end;
    }
    return renamed.append(text, copied, std::string::npos);
}

std::map<std::string, int> errorsByCode(const CheckResult& result) {
    std::map<std::string, int> counts;
    for (const Finding& finding : result.findings)
        if (finding.severity == Severity::ERROR)
            ++counts[finding.code];
    return counts;
}

// Why fsmcheck would not pass the renamed description where it passed the text before: the
// first error of a code it reports more often after the rename; empty when there is none.
std::string errorAfterRename(const Snapshot& snapshot, const std::string& renamed) {
    Analysis analysis = analyze(renamed);
    CheckResult after = checkAnalysis(analysis, CheckOptions{});
    std::map<std::string, int> before = errorsByCode(snapshot.findings());
    std::map<std::string, int> seen;
    for (const Finding& finding : after.findings) {
        if (finding.severity != Severity::ERROR)
            continue;
        // Counts are compared per code, so a description that already has errors can still be
        // renamed: with two errors of a code before, only a third one after refuses. A code not
        // seen before counts as 0.
        if (++seen[finding.code] > before[finding.code])
            return "fsmcheck would report: " + finding.message + " [" + finding.code + "]";
    }
    return {};
}

} // namespace

Json prepareRename(const Request& request) {
    std::optional<IndexedToken> token = nameAtPosition(request.snapshot, requestPosition(request));
    if (!token || !isRenameable(nameKindOf(token->role)))
        return nullptr;
    return {{"range", toJson(rangeOf(request.snapshot, *token))},
            {"placeholder", std::string(token->text)}};
}

Json rename(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    std::optional<IndexedToken> token = nameAtPosition(snapshot, requestPosition(request));
    std::string newName = stringMember(request.params, "newName");
    if (!token || !isRenameable(nameKindOf(token->role)))
        return nullptr;
    const DocumentIndex& index = snapshot.index();
    // With an incomplete index the edits would miss mentions past the stop line and leave the old
    // name there.
    if (!index.complete())
        throw RequestError{REQUEST_FAILED, "the description does not parse past line " +
                                               std::to_string(index.stopLine()) +
                                               ", so not every mention is known"};
    std::string refused = whyNotAName(newName);
    if (!refused.empty())
        throw RequestError{REQUEST_FAILED, refused};
    NameKind kind = nameKindOf(token->role);
    static constexpr const char* kindNames[] = {"", "a state", "an event", "an action", ""};
    // Renaming to the same name is let through, as the token's own mentions would otherwise count
    // as a clash.
    if (newName != token->text && !index.mentionsOf(kind, newName).empty())
        throw RequestError{REQUEST_FAILED, "there is already " + std::string(kindNames[int(kind)]) +
                                               " named '" + newName + "'"};
    std::vector<IndexedToken> mentions = index.mentionsOf(kind, token->text);
    refused = errorAfterRename(snapshot, renamedText(snapshot.text(), mentions, newName));
    if (!refused.empty())
        throw RequestError{REQUEST_FAILED, "renamed to '" + newName + "', " + refused};
    Json edits = Json::array();
    for (const IndexedToken& mention : mentions) {
        Json edit = Json::object();
        edit["range"] = toJson(rangeOf(snapshot, mention));
        edit["newText"] = newName;
        edits.push_back(std::move(edit));
    }
    Json workspaceEdit = Json::object();
    workspaceEdit["changes"][request.uri] = std::move(edits);
    return workspaceEdit;
}

} // namespace fsm2cpp
