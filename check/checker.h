// fsmcheck's analysis of one description: every problem that fsm2cpp would reject or that would
// stop the generated C++ from compiling, and warnings, each with a code, a place and a text that
// says what to change. The language server publishes the same findings.
#pragma once

#include "analysis/analysis.h"
#include "check/finding.h"
#include "language/input.h"
#include "source/diagnostic.h"

#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

struct CheckOptions {
    std::vector<std::string> disabledCodes; // warnings not to report
    bool warningsAsErrors = false;
    // Whether findings carry their fixes; a renaming fix reads every token once more.
    bool fixes = true;
};

// Checks a description from its analysis: its tokens, diagnostics and model.
CheckResult checkAnalysis(const Analysis& analysis, const CheckOptions& options);

// Checks the description that the raw reads deliver.
CheckResult checkDescription(RawRead read, const CheckOptions& options);

// Checks a description held in memory.
inline CheckResult checkText(std::string_view text, const CheckOptions& options) {
    return checkDescription(readText(text), options);
}

} // namespace fsm2cpp
