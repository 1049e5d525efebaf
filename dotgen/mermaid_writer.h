// The Mermaid writer: draws a finished model as a Mermaid stateDiagram-v2, which Markdown
// renderers draw inside a fenced "mermaid" block.
#pragma once

#include "dotgen/drawing_options.h"
#include "model/model.h"

#include <string>

namespace fsm2cpp {

// The diagram text. Super states with sub states are composite states, nested as declared; a
// super state without one is a plain state, drawn dashed. Every transition is one arrow, from
// its state's box or frame to its target's, across as many borders as it must: a transition
// between two sub states of one composite state is written inside that composite's block, every
// other one at the top. "[*]" points at the initial state when that is a concrete state, at any
// depth. States and transitions appear in the order the description declares them. Every state
// name of the model must be declared (undeclaredStates is empty).
std::string mermaidDiagram(const StateModel& model, const DrawingOptions& options = {});

} // namespace fsm2cpp
