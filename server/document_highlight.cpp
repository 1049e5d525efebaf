/*
 * Resolves the requested position to a name, then asks the snapshot's index for the mentions of
 * that name and answers with a range and a highlight kind for each. A position without a state,
 * event or action name gets an empty array, not null.
 */
#include "server/features.h"

namespace fsm2cpp {

namespace {

enum DocumentHighlightKind { TEXT_HIGHLIGHT = 1, READ_HIGHLIGHT = 2, WRITE_HIGHLIGHT = 3 };

} // namespace

Json documentHighlight(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    Json highlights = Json::array();
    std::optional<IndexedToken> token = nameAtPosition(snapshot, requestPosition(request));
    if (!token || !isRenameable(nameKindOf(token->role)))
        return highlights;
    // Mentions are looked up by kind as well as text, so an event spelled like a state is not
    // highlighted with it.
    NameKind kind = nameKindOf(token->role);
    for (const IndexedToken& mention : snapshot.index().mentionsOf(kind, token->text)) {
        // A state's heads declare or reopen it; its other mentions only name it.
        int highlightKind = kind != NameKind::STATE                 ? TEXT_HIGHLIGHT
                            : mention.role == TokenRole::STATE_HEAD ? WRITE_HIGHLIGHT
                                                                    : READ_HIGHLIGHT;
        Json highlight = Json::object();
        highlight["range"] = toJson(rangeOf(snapshot, mention));
        highlight["kind"] = highlightKind;
        highlights.push_back(std::move(highlight));
    }
    return highlights;
}

} // namespace fsm2cpp
