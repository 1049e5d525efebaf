// How far apart two names are, for the "did you mean" of fsmcheck's fixes and fsmsim's messages.
#pragma once

#include <cstddef>
#include <string_view>

namespace fsm2cpp {

// Levenshtein's distance of the two names, or limit + 1 when it is more than limit; a look-up
// among many names stops early for each that is certain to be too far.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t limit);

} // namespace fsm2cpp
