#include "server/features.h"
#include "server/names.h"

namespace fsm2cpp {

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
    if (!index.complete())
        throw RequestError{REQUEST_FAILED, "the description does not parse past line " +
                                               std::to_string(index.stopLine()) +
                                               ", so not every mention is known"};
    std::string refused = whyNotAName(newName);
    if (!refused.empty())
        throw RequestError{REQUEST_FAILED, refused};
    NameKind kind = nameKindOf(token->role);
    static constexpr const char* kindNames[] = {"", "state", "event", "action", ""};
    if (newName != token->text && !index.mentionsOf(kind, newName).empty())
        throw RequestError{REQUEST_FAILED, "there is already a " +
                                               std::string(kindNames[int(kind)]) + " named '" +
                                               newName + "'"};
    Json edits = Json::array();
    for (const IndexedToken& mention : index.mentionsOf(kind, token->text)) {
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
