// What the front end's check (front_end_findings.cpp: fsm2cpp's rejections in words that say
// what to change, each on the line fsm2cpp names) hands to the checks after it.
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
};

} // namespace fsm2cpp
