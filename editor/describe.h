// Words the hover and the outline share for a state.
#pragma once

#include "model/model.h"

#include <string>
#include <string_view>

namespace fsm2cpp {

// A name in backquotes, for Markdown.
std::string codeSpan(std::string_view name);
// "super state" or "state", and the super state it derives from.
std::string describeKind(const State& state);

} // namespace fsm2cpp
