/*
 * Turns each state name that no head bound to a state into one diagnostic, carrying both its first
 * place and the scanner's line then.
 */
#include "model/undeclared_states.h"

namespace fsm2cpp {

void reportUndeclaredStates(const StateModel& model, DiagnosticSink& diagnostics) {
    for (const NameEntry* entry : undeclaredStates(model)) {
        Diagnostic diagnostic;
        diagnostic.kind = DiagnosticKind::NeverDeclared;
        diagnostic.place = entry->firstPlace;
        diagnostic.reportedLine = entry->firstLine;
        diagnostic.text = entry->name();
        diagnostics.report(diagnostic);
    }
}

} // namespace fsm2cpp
