/*
 * Answers a request on a state's name with the range of that state in the same document, and with
 * null for other names or none.
 */
#include "server/features.h"

namespace fsm2cpp {

Json definition(const Request& request) {
    const Snapshot& snapshot = request.snapshot;
    std::optional<IndexedToken> token = nameAtPosition(snapshot, requestPosition(request));
    if (!token || nameKindOf(token->role) != NameKind::STATE)
        return nullptr;
    const DocumentIndex& index = snapshot.index();
    // The name may stand where no state of the model bears it.
    const State* state = index.model().findState(token->text);
    if (state == nullptr)
        return nullptr;
    return locationOf(request.uri,
                      snapshot.lines().rangeOf(index.beginOf(*state), index.endOf(*state)));
}

} // namespace fsm2cpp
