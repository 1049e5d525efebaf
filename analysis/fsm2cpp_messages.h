// fsm2cpp's own words for each diagnostic, for the programs that report what fsm2cpp would:
// fsm2cpp and fsm2dot print them, the playground shows them.
#pragma once

#include "source/diagnostic.h"

#include <string>

namespace fsm2cpp {

// The printf form of the diagnostic's fixed text, its line end included, to be filled by the
// reported line (int), the length of the name (int) and the name; a form takes what it needs of
// them. None for an echoed character, which fsm2cpp copies as it is. Writing a form allocates
// nothing, so the scanner's texts still go out when memory has run out.
const char* messageFormat(DiagnosticKind kind);

// The text filled in, without its line end; empty for an echoed character.
std::string messageText(const Diagnostic& diagnostic);

} // namespace fsm2cpp
