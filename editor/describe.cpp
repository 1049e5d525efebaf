/*
 * Builds a state's Markdown description from its kind and super state.
 */
#include "editor/describe.h"

namespace fsm2cpp {

std::string codeSpan(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string describeKind(const State& state) {
    std::string kind = isAbstract(state.kind) ? "super state" : "state";
    // Only the nearest super state is named; without one, the kind stands alone.
    if (state.superState != nullptr)
        kind += ", sub state of " + codeSpan(state.superState->name->name());
    return kind;
}

} // namespace fsm2cpp
