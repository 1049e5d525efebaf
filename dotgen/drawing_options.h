// What a caller may ask of both drawing writers beyond the model itself.
#pragma once

#include <string>

namespace fsm2cpp {

struct DrawingOptions {
    // A concrete state of the model to mark, as a simulator marks the current state; empty for
    // none. The caller makes sure that it names a concrete state.
    std::string highlightedState;
};

} // namespace fsm2cpp
