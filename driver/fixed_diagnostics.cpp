/*
 * Prints each diagnostic in a fixed wording and decides whether the run goes on after it. An
 * echoed character or a syntax error returns to the caller. The scanner's own failures go to
 * standard error, the others to the stream in messages_, and both end the process with status 1.
 */
#include "driver/fixed_diagnostics.h"

#include "driver/process.h"

namespace fsm2cpp {

namespace {

[[noreturn]] void fatalSystemError(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    exitProgram(1);
}

} // namespace

void FixedTextDiagnostics::report(const Diagnostic& diagnostic) {
    int line = diagnostic.reportedLine;
    // The "%.*s" conversions take the length as an int and stop there, so the text needs no
    // terminating null.
    int length = static_cast<int>(diagnostic.text.size());
    const char* text = diagnostic.text.data();
    switch (diagnostic.kind) {
    case DiagnosticKind::EchoedCharacter:
        // Reads the first byte unchecked, so this kind must carry a non-empty text.
        std::fputc(static_cast<unsigned char>(diagnostic.text[0]), messages_);
        return;
    case DiagnosticKind::SyntaxError:
        std::fprintf(messages_, "Line %d:%s\n", line, "syntax error");
        return;
    case DiagnosticKind::BufferUnavailable:
        fatalSystemError("out of dynamic memory in yy_create_buffer()");
    case DiagnosticKind::ReadFailed:
        fatalSystemError("read() in flex scanner failed");
    case DiagnosticKind::BufferOverflow:
        fatalSystemError("fatal error - scanner input buffer overflow");
    case DiagnosticKind::CannotBeSuperState:
        std::fprintf(messages_, "Line: %d. '%.*s' can't be a super state\n", line, length, text);
        break;
    case DiagnosticKind::CannotBeTarget:
        std::fprintf(messages_, "Line: %d. '%.*s' can't be a target of a transition.\n", line,
                     length, text);
        break;
    case DiagnosticKind::NotDefined:
    case DiagnosticKind::NeverDeclared:
        std::fprintf(messages_, "Line %d: '%.*s' not defined\n", line, length, text);
        break;
    }
    // Reached by the cases that break, after their message is printed.
    exitProgram(1);
}

} // namespace fsm2cpp
