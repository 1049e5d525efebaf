// The one canonical layout of a description, made from the lossless token stream of its
// analysis: header items one a line, the state list's braces on lines of their own, each state
// block indented with its transitions one a line, every comment and stray character kept where
// it stands relative to the tokens around it, at most one blank line in a row, and the input's
// line ends. The layout never changes what fsm2cpp reads: the same tokens in the same order, the
// same comments, the same stray characters, and a version line's text byte for byte.
#pragma once

#include "analysis/analysis.h"

#include <string>
#include <string_view>

namespace fsm2cpp {

struct FormatOutcome {
    bool formatted = false; // false: the text does not parse and must not be formatted
    std::string text;       // the formatted text; empty when not formatted
};

// Whether the analysed text can be formatted: fsm2cpp reads it through its closing "}" and the
// end of the input without a syntax error or a scanner failure. Naming errors do not stop it.
bool canFormat(const Analysis& analysis);

// The canonical layout of the analysed text.
FormatOutcome formatDescription(const Analysis& analysis);

// The layout of the raw input (carriage returns still in it) that the analysis was made of. A
// byte 26 ends the input for fsm2cpp: the bytes from it on are kept unchanged after the
// formatted text.
FormatOutcome formatText(const Analysis& analysis, std::string_view rawText);

} // namespace fsm2cpp
