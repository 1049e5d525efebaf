// The check of a finished model beyond those its declarations make: names of states that no
// head declares.
#pragma once

#include "model/model.h"
#include "source/diagnostic.h"

namespace fsm2cpp {

// Reports NeverDeclared for every state name, used by Initial or as a next state, that no head
// declares, in the order the description first mentions them, each at its first mention.
void reportUndeclaredStates(const StateModel& model, DiagnosticSink& diagnostics);

} // namespace fsm2cpp
