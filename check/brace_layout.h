// A syntax error explained by the layout: where the description's indentation shows that a
// brace is missing, the error is reported there, as clangd and rustc do, with the "{" that is
// open and the place where fsm2cpp stops in notes.
#pragma once

#include "analysis/analysis.h"
#include "check/finding.h"

#include <optional>
#include <string>

namespace fsm2cpp {

struct BraceDiagnosis {
    SourcePlace place; // where the missing brace belongs: an empty place
    std::string message;
    std::vector<FindingNote> notes;
    FixIt fix;
};

// The brace that the layout around the syntax error shows missing: a "}" before the line whose
// indentation returns to its block's, a "{" after a head whose transitions follow indented on
// the lines below, or the "{ }" of a transition without actions. None when the layout shows
// no missing brace. parserText says what the parser expected and found; the caller adds the
// note of the place where fsm2cpp reports the error.
std::optional<BraceDiagnosis> diagnoseMissingBrace(const Analysis& analysis,
                                                   const Diagnostic& error,
                                                   const std::string& parserText);

} // namespace fsm2cpp
