// fsmcheck's findings as GCC's text, with each place's source line and a caret under it, and
// what --explain prints. The forms for tools, JSON and SARIF, are fsmcheck's own
// (programs/fsmcheck/).
#pragma once

#include "check/checker.h"

#include <string>
#include <string_view>

namespace fsm2cpp {

// "error" or "warning".
const char* severityWord(Severity severity);

struct RenderOptions {
    bool colour = false; // GCC's escape sequences for the place, the severity and the caret
};

// Each finding, then each of its notes: "FILE:LINE:COLUMN: error: TEXT [CODE]", the source line
// with its number and a line with a caret under the place. A tab is shown as blanks up to the
// next multiple of 8, a control byte as <XX>, and a line longer than 512 bytes as the part
// around the place, cut with "...".
std::string renderText(const CheckResult& result, std::string_view fileName,
                       const RenderOptions& options);

// Why the analysed text cannot be formatted, as fsmfmt and the language server say it:
// fsmcheck's errors for it, in GCC's form with the source line and a caret, each naming the
// file.
std::string notFormattedMessage(const Analysis& analysis, std::string_view fileName);

// What fsmcheck --explain prints: the code's explanation, then what fsmcheck reports on its
// example.
std::string explainCode(const CodeEntry& entry);

} // namespace fsm2cpp
