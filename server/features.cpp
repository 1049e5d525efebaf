/*
 * Helpers that the request handlers share: they find the name at a position, turn tokens into
 * protocol ranges and word names and states for display.
 */
#include "server/features.h"

namespace fsm2cpp {

std::optional<IndexedToken> nameAtPosition(const Snapshot& snapshot,
                                           const ProtocolPosition& position) {
    // Without this test a position past the last line would still be turned into an offset and
    // could match a name there.
    if (!snapshot.lines().hasLine(position))
        return std::nullopt;
    return snapshot.index().nameAt(snapshot.lines().offsetOf(position));
}

ProtocolPosition requestPosition(const Request& request) {
    return positionOf(member(request.params, "position"));
}

ProtocolRange rangeOf(const Snapshot& snapshot, const IndexedToken& token) {
    return snapshot.lines().rangeOf(token.begin, token.end);
}

bool isRenameable(NameKind kind) {
    return kind == NameKind::STATE || kind == NameKind::EVENT || kind == NameKind::ACTION;
}

std::string codeSpan(std::string_view name) {
    return "`" + std::string(name) + "`";
}

// A sub state of A gives "state, sub state of `A`"; a top state gives its kind alone.
std::string describeKind(const State& state) {
    std::string kind = isAbstract(state.kind) ? "super state" : "state";
    if (state.superState != nullptr)
        kind += ", sub state of " + codeSpan(state.superState->name->name());
    return kind;
}

} // namespace fsm2cpp
