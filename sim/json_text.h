// Text as a JSON string, for the simulator's JSON Lines, tables and paths.
#pragma once

#include <string>
#include <string_view>

namespace fsm2cpp {

// Appends the text between double quotes, with '"', '\\' and the control bytes escaped; every
// other byte goes as it is.
void appendJsonString(std::string& out, std::string_view text);

} // namespace fsm2cpp
