// The PlantUML writer: draws a finished model as a PlantUML state diagram, between @startuml and
// @enduml, for plantuml to render and for the documentation tools that embed PlantUML.
#pragma once

#include "dotgen/drawing_options.h"
#include "model/model.h"

#include <string>

namespace fsm2cpp {

// The diagram text. Super states are composite states, nested as declared, a super state
// without one an empty composite state; every state is declared in its block before any arrow,
// since PlantUML puts a state that an arrow names first at the top. Then "[*]" points at the
// initial state when that is a concrete state, at any depth, and every transition is one arrow
// at the top, from its state's box or its composite's frame to its target's. States and
// transitions appear in the order the description declares them. Every state name of the model
// must be declared (undeclaredStates is empty).
std::string plantUmlDiagram(const StateModel& model, const DrawingOptions& options = {});

} // namespace fsm2cpp
