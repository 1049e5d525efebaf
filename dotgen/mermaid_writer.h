// The Mermaid writer: draws a finished model as a Mermaid stateDiagram-v2, which Markdown
// renderers draw inside a fenced "mermaid" block.
#pragma once

#include "model/model.h"

#include <string>

namespace fsm2cpp {

// The diagram text. Super states are composite states, nested as declared, when every
// transition stays at one level of nesting; Mermaid cannot draw a transition that crosses a
// composite state's border, so a machine with one is drawn flat instead: every super state a
// state of its own, drawn dashed, each sub state naming its super state, and a comment line
// saying so. "[*]" points at the initial state when that is a concrete state. States and
// transitions appear in the order the description declares them. Every state name of the model
// must be declared (undeclaredStates is empty).
std::string mermaidDiagram(const StateModel& model);

} // namespace fsm2cpp
