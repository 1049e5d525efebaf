// The front end's diagnostics as findings: fsm2cpp's rejections in words that say what to
// change, each on the line fsm2cpp names.
#pragma once

#include "analysis/analysis.h"
#include "check/finding_list.h"

#include <vector>

namespace fsm2cpp {

// A run of adjacent bytes on one line that fsm2cpp echoes, for the checks of stray characters
// and comment openers.
struct EchoedRun {
    SourcePlace place;
    std::string bytes;
};

// What the checks after the front end's need from it.
struct FrontEndSummary {
    std::vector<EchoedRun> echoedRuns;
    // The place of the first token the parser took; line 1 column 1 when it took none.
    SourcePlace firstTokenPlace{1, 1, 0};
};

// Adds a finding for each of the analysis' diagnostics, in their order, with what the finished
// model knows (a super state declared later) in their notes.
FrontEndSummary reportFrontEndFindings(const Analysis& analysis, FindingList& findings);

} // namespace fsm2cpp
