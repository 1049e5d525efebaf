// fsmcheck's analysis of one description: every problem that fsm2cpp would reject or that would
// stop the generated C++ from compiling, and warnings, each with a code, a place and a text that
// says what to change. The language server publishes the same findings.
#pragma once

#include "language/diagnostic.h"
#include "language/input.h"

#include <string>
#include <string_view>
#include <vector>

enum class Severity { ERROR, WARNING };

struct FindingNote {
    SourcePlace place;
    std::string message;
};

struct Finding {
    Severity severity = Severity::ERROR;
    std::string code;  // stable, explained in fsmcheck(1)
    SourcePlace place; // the line is the one fsm2cpp names, where it names one
    std::string message;
    std::vector<FindingNote> notes;
};

struct CheckOptions {
    std::vector<std::string> disabledCodes; // warnings not to report
    bool warningsAsErrors = false;
};

struct CheckResult {
    std::vector<Finding> findings; // in order of position
    int readErrorNumber = 0;       // not 0: the input could not be read to its end
};

// Checks the description that the raw reads deliver.
CheckResult checkDescription(RawRead read, const CheckOptions& options);

// Checks a description held in memory.
inline CheckResult checkText(std::string_view text, const CheckOptions& options) {
    return checkDescription(readText(text), options);
}
