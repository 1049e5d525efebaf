/*
 * Answers a find-references request with one Location for each mention of the name at the
 * requested position, looked up in the snapshot's index by kind and text; a position without a
 * renameable name gives an empty list.
 */
#include "server/features.h"

namespace fsm2cpp {

Json references(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    Json locations = Json::array();
    std::optional<IndexedToken> token = nameAtPosition(snapshot, requestPosition(request));
    if (!token || !isRenameable(nameKindOf(token->role)))
        return locations;
    bool includeDeclaration = true;
    const Json& params = request.params;
    if (params.contains("context") && params["context"].is_object() &&
        params["context"].contains("includeDeclaration"))
        includeDeclaration = params["context"]["includeDeclaration"] == true;
    const DocumentIndex& index = snapshot.index();
    NameKind kind = nameKindOf(token->role);
    const State* state = kind == NameKind::STATE ? index.model().findState(token->text) : nullptr;
    for (const IndexedToken& mention : index.mentionsOf(kind, token->text)) {
        // The declaration is recognised by its start offset. Events and actions have no declaring
        // state, so state is null for them and their mentions stay listed.
        if (!includeDeclaration && state != nullptr && mention.begin == index.beginOf(*state))
            continue;
        locations.push_back(locationOf(request.uri, rangeOf(snapshot, mention)));
    }
    return locations;
}

} // namespace fsm2cpp
