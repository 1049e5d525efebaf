// Warnings about a description that fsm2cpp accepts and whose code compiles, but that likely
// does not do what its author meant.
#pragma once

#include "check/finding_list.h"
#include "check/front_end_findings.h"
#include "model/model.h"
#include "source/source_lines.h"

namespace fsm2cpp {

void checkRepeatedHeaderItems(const StateModel& model, FindingList& findings);
// The concrete states that no chain of events reaches from the starting state; in
// check/reachability.cpp.
void checkReachability(const StateModel& model, FindingList& findings);
void checkActionsNamedLikeEvents(const StateModel& model, FindingList& findings);
void checkDoubleUnderscores(const StateModel& model, FindingList& findings);
// Runs of stray characters, and "/*" openers that are no comment.
void checkEchoedRuns(const std::vector<EchoedRun>& runs, const SourceLines& lines,
                     FindingList& findings);

} // namespace fsm2cpp
