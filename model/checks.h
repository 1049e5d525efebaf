// Checks of a finished model, beyond those its declarations make.
#pragma once

#include "language/diagnostic.h"
#include "model/model.h"

// Reports NeverDeclared for every state name, used by Initial or as a next state, that no head
// declares, in the order the description first mentions them, each at its first mention.
void reportUndeclaredStates(const StateModel& model, DiagnosticSink& diagnostics);
