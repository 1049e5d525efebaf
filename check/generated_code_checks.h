// The checks of what fsm2cpp writes: everything in a description that fsm2cpp accepts but that
// stops the generated C++ from compiling, where each kind of name lands in the generated code.
#pragma once

#include "check/finding_list.h"
#include "model/model.h"

namespace fsm2cpp {

// complete: the parse reached the closing "}", so the model holds the whole description; the
// checks that need all of it (a missing item, the starting state) run only then.
void checkGeneratedCode(const StateModel& model, bool complete, const SourcePlace& start,
                        FindingList& findings);

// The version text as it goes between the quotes of the generated string literal.
void checkVersionText(std::string_view text, const SourcePlace& place, FindingList& findings);

} // namespace fsm2cpp
