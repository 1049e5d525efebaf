// What fsmcheck finds in a description: each finding with its code, place, text, notes and
// mechanical repairs. Every part of the checker and every program that shows findings reads
// these values.
#pragma once

#include "check/codes.h"
#include "source/diagnostic.h"

#include <string>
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
    Code code = Code::SYNTAX_ERROR;
    // The code's name: stable, explained by fsmcheck --explain and fsmcheck(1). The run check's
    // own findings have a name of their own beside the registry's codes.
    std::string codeName;
    // Where the mistake is: the line fsm2cpp names, where it names one, unless the text says
    // which line fsm2cpp names (a head's kind error, a missing brace).
    SourcePlace place;
    std::string message;
    std::vector<FindingNote> notes;
    std::vector<FixIt> fixes; // none when no repair is mechanical
};

struct CheckResult {
    std::vector<Finding> findings; // in order of position
    int readErrorNumber = 0;       // not 0: the input could not be read to its end
    std::string text;              // the input as the scanner saw it, for showing its lines
};

} // namespace fsm2cpp
