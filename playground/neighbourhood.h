// The picture of a large machine: the current state, its super states and the states one
// transition away, drawn as a machine of its own by the Mermaid writer.
#pragma once

#include "model/model.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace fsm2cpp {

// Transitions beyond this many around the current state are left out of its picture.
constexpr std::size_t neighbourhoodTransitions = 60;

struct Neighbourhood {
    std::string mermaid; // empty when the machine has no such state
    std::size_t transitionsShown = 0;
    std::size_t transitionsLeftOut = 0;
};

// The neighbourhood of the concrete state named current: its super states with their
// transitions, its own transitions and those that lead into it, and the states at their other
// ends, nested in the super states drawn, the current state highlighted. The start arrow is
// drawn when the start state is in it.
Neighbourhood drawNeighbourhood(const StateModel& model, std::string_view current);

} // namespace fsm2cpp
