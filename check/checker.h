// fsmcheck's analysis of one description: every problem that fsm2cpp would reject or that would
// stop the generated C++ from compiling, and warnings, each with a code, a place and a text that
// says what to change. The language server publishes the same findings.
#pragma once

#include "analysis/analysis.h"
#include "check/codes.h"
#include "language/input.h"
#include "source/diagnostic.h"

#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

struct FindingNote {
    SourcePlace place;
    std::string message;
};

// A change to the text after the text-mode layer: lines count from 1, columns are 1-based byte
// columns, and the end is exclusive; an insertion has its end at its start.
struct TextEdit {
    int line = 1;
    int column = 1;
    int endLine = 1;
    int endColumn = 1;
    std::string replacement;
};

// A mechanical repair of a finding: applied together, its edits make the finding go away.
struct FixIt {
    std::string title;
    std::vector<TextEdit> edits;
};

struct Finding {
    Severity severity = Severity::ERROR;
    Code id = Code::SYNTAX_ERROR;
    std::string code; // the code's name: stable, explained by fsmcheck --explain and fsmcheck(1)
    // Where the mistake is: the line fsm2cpp names, where it names one, unless the text says
    // which line fsm2cpp names (a head's kind error, a missing brace).
    SourcePlace place;
    std::string message;
    std::vector<FindingNote> notes;
    std::vector<FixIt> fixes; // none when no repair is mechanical
};

struct CheckOptions {
    std::vector<std::string> disabledCodes; // warnings not to report
    bool warningsAsErrors = false;
    // Whether findings carry their fixes; a renaming fix reads every token once more.
    bool fixes = true;
};

struct CheckResult {
    std::vector<Finding> findings; // in order of position
    int readErrorNumber = 0;       // not 0: the input could not be read to its end
    std::string text;              // the input as the scanner saw it, for showing its lines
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
