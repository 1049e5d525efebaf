// Whether fsmsim, the playground's simulator and the path tests can run a description, and
// why not: fsmcheck's findings for it, and the simulator's own about actions that fire events.
#pragma once

#include "analysis/analysis.h"
#include "check/checker.h"

namespace fsm2cpp {

// Whether a description can be run, and why not: fsmcheck's findings for it. A description
// that fsm2cpp rejects, or whose behaviour is not defined (two transitions of one state on one
// event, a next state or Initial naming a super state, no state to start in), is not run; those
// findings stay errors. Errors that concern only the C++ build (no Header, a C++ keyword as a
// name, a name clash) become warnings, and the machine runs.
struct RunCheck {
    bool runnable = false;
    CheckResult findings; // in order of position
};
RunCheck checkRun(const Analysis& analysis);

// Whether an error of fsmcheck's with this code keeps a machine from running.
bool stopsTheRun(Code code);

} // namespace fsm2cpp
