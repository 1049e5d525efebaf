/*
 * Answers requests made at a position in a snapshot: definition, references, highlights and
 * rename. nameAtPosition turns the position into a name token, and renameableAt then lets through
 * only states, events and actions; the index supplies the mentions with the same kind and text. A
 * rename is tried out first: the whole renamed text is built in memory and checked again, and
 * edits are returned only when no kind of error has become more frequent. The snapshot is only
 * read, and the spans returned refer to its text.
 */
#include "editor/features.h"
#include "editor/names.h"

#include <map>

namespace fsm2cpp {

namespace {

// The text with every mention replaced by the new name.
std::string renamedText(const std::string& text, const std::vector<IndexedToken>& mentions,
                        const std::string& newName) {
    std::string renamed;
    renamed.reserve(text.size() + mentions.size() * newName.size());
    // Mentions must be in text order and must not overlap, because each step copies from the end
    // of the last mention to the start of the next. With the text "A: go A", mentions at 0-1 and
    // 6-7 and the new name "Off", the pieces are "Off", ": go " and "Off".
    std::size_t copied = 0;
    for (const IndexedToken& mention : mentions) {
        renamed.append(text, copied, mention.begin - copied).append(newName);
        copied = mention.end;
    }
    // Adds what follows the last mention, which is the whole text when there are no mentions.
    return renamed.append(text, copied, std::string::npos);
}

std::map<std::string, int> errorsByCode(const CheckResult& result) {
    std::map<std::string, int> counts;
    for (const Finding& finding : result.findings)
        if (finding.severity == Severity::ERROR)
            ++counts[finding.codeName];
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
        // Counting by code lets errors that the text already had pass. With two errors of a code
        // before, the third one found after the rename is returned; a code that was absent before
        // counts as 0, so its first error is returned.
        if (++seen[finding.codeName] > before[finding.codeName])
            return "fsmcheck would report: " + finding.message + " [" + finding.codeName + "]";
    }
    return {};
}

// The renameable name at the position.
std::optional<IndexedToken> renameableAt(const Snapshot& snapshot,
                                         const ProtocolPosition& position) {
    std::optional<IndexedToken> token = nameAtPosition(snapshot, position);
    if (!token || !isRenameable(nameKindOf(token->role)))
        return std::nullopt;
    return token;
}

RenameOutcome refused(std::string reason) {
    RenameOutcome outcome;
    outcome.status = RenameOutcome::REFUSED;
    outcome.reason = std::move(reason);
    return outcome;
}

} // namespace

std::optional<IndexedToken> nameAtPosition(const Snapshot& snapshot,
                                           const ProtocolPosition& position) {
    // Tested before offsetOf, so that a position on a line the text does not have gives no name.
    if (!snapshot.lines().hasLine(position))
        return std::nullopt;
    return snapshot.index().nameAt(snapshot.lines().offsetOf(position));
}

EditorSpan spanOf(const Snapshot& snapshot, const IndexedToken& token) {
    return spanOf(snapshot.lines(), token.begin, token.end);
}

bool isRenameable(NameKind kind) {
    return kind == NameKind::STATE || kind == NameKind::EVENT || kind == NameKind::ACTION;
}

std::optional<EditorSpan> definitionAt(const Snapshot& snapshot, const ProtocolPosition& position) {
    std::optional<IndexedToken> token = nameAtPosition(snapshot, position);
    // An event or an action has no single place that defines it here, so only a state gives a
    // result. A state name that the model does not hold gives none either.
    if (!token || nameKindOf(token->role) != NameKind::STATE)
        return std::nullopt;
    const DocumentIndex& index = snapshot.index();
    const State* state = index.model().findState(token->text);
    if (state == nullptr)
        return std::nullopt;
    return spanOf(snapshot.lines(), index.beginOf(*state), index.endOf(*state));
}

std::vector<EditorSpan> referencesAt(const Snapshot& snapshot, const ProtocolPosition& position,
                                     bool includeDeclaration) {
    std::vector<EditorSpan> spans;
    std::optional<IndexedToken> token = renameableAt(snapshot, position);
    if (!token)
        return spans;
    const DocumentIndex& index = snapshot.index();
    NameKind kind = nameKindOf(token->role);
    const State* state = kind == NameKind::STATE ? index.model().findState(token->text) : nullptr;
    for (const IndexedToken& mention : index.mentionsOf(kind, token->text)) {
        // The declaration is recognised by its start offset. For events and actions, and for a
        // state name unknown to the model, state is null and every mention is returned.
        if (!includeDeclaration && state != nullptr && mention.begin == index.beginOf(*state))
            continue;
        spans.push_back(spanOf(snapshot, mention));
    }
    return spans;
}

std::vector<Highlight> highlightsAt(const Snapshot& snapshot, const ProtocolPosition& position) {
    std::vector<Highlight> highlights;
    std::optional<IndexedToken> token = renameableAt(snapshot, position);
    if (!token)
        return highlights;
    NameKind kind = nameKindOf(token->role);
    for (const IndexedToken& mention : snapshot.index().mentionsOf(kind, token->text)) {
        // A state's heads declare or reopen it; its other mentions only name it.
        HighlightKind highlightKind = kind != NameKind::STATE                 ? HighlightKind::TEXT
                                      : mention.role == TokenRole::STATE_HEAD ? HighlightKind::WRITE
                                                                              : HighlightKind::READ;
        highlights.push_back({spanOf(snapshot, mention), highlightKind});
    }
    return highlights;
}

std::optional<RenameTarget> renameTargetAt(const Snapshot& snapshot,
                                           const ProtocolPosition& position) {
    std::optional<IndexedToken> token = renameableAt(snapshot, position);
    if (!token)
        return std::nullopt;
    return RenameTarget{spanOf(snapshot, *token), std::string(token->text)};
}

RenameOutcome renameAt(const Snapshot& snapshot, const ProtocolPosition& position,
                       const std::string& newName) {
    std::optional<IndexedToken> token = renameableAt(snapshot, position);
    if (!token)
        return {};
    const DocumentIndex& index = snapshot.index();
    // The edits must cover all mentions, and an index that stopped early cannot promise that.
    if (!index.complete())
        return refused("the description does not parse past line " +
                       std::to_string(index.stopLine()) + ", so not every mention is known");
    std::string refusal = whyNotAName(newName);
    if (!refusal.empty())
        return refused(refusal);
    NameKind kind = nameKindOf(token->role);
    // Indexed by the number of the NameKind, so the order must follow the enum. renameableAt has
    // let only states, events and actions get this far, so the empty entries are not used.
    static constexpr const char* kindNames[] = {"", "a state", "an event", "an action", ""};
    // A name may be replaced by itself; without the first test its own mentions would count as a
    // clash. Only names of the same kind clash here, so an event may take a state's name unless
    // the check below finds a new error.
    if (newName != token->text && !index.mentionsOf(kind, newName).empty())
        return refused("there is already " + std::string(kindNames[int(kind)]) + " named '" +
                       newName + "'");
    std::vector<IndexedToken> mentions = index.mentionsOf(kind, token->text);
    refusal = errorAfterRename(snapshot, renamedText(snapshot.text(), mentions, newName));
    if (!refusal.empty())
        return refused("renamed to '" + newName + "', " + refusal);
    // Each edit is placed by the text before the rename, so the edits belong together: applying
    // one first would shift the later ones on its line.
    RenameOutcome outcome;
    outcome.status = RenameOutcome::RENAMED;
    for (const IndexedToken& mention : mentions)
        outcome.edits.push_back({spanOf(snapshot, mention), newName});
    return outcome;
}

} // namespace fsm2cpp
