/*
 * Words a diagnostic in two steps: a switch on its kind picks a constant printf form, and a second
 * function fills that form into a string.
 */
#include "analysis/fsm2cpp_messages.h"

#include <cstdio>

namespace fsm2cpp {

const char* messageFormat(DiagnosticKind kind) {
    switch (kind) {
    case DiagnosticKind::EchoedCharacter:
        break;
    case DiagnosticKind::SyntaxError:
        return "Line %d:syntax error\n";
    case DiagnosticKind::BufferUnavailable:
        return "out of dynamic memory in yy_create_buffer()\n";
    case DiagnosticKind::ReadFailed:
        return "read() in flex scanner failed\n";
    case DiagnosticKind::BufferOverflow:
        return "fatal error - scanner input buffer overflow\n";
    case DiagnosticKind::CannotBeSuperState:
        return "Line: %d. '%.*s' can't be a super state\n";
    case DiagnosticKind::CannotBeTarget:
        return "Line: %d. '%.*s' can't be a target of a transition.\n";
    case DiagnosticKind::NotDefined:
    case DiagnosticKind::NeverDeclared:
        return "Line %d: '%.*s' not defined\n";
    }
    return nullptr;
}

std::string messageText(const Diagnostic& diagnostic) {
    const char* format = messageFormat(diagnostic.kind);
    if (format == nullptr)
        return {};
    int line = diagnostic.reportedLine;
    // The name is a view with no promised terminator, so its length goes in as the precision of
    // "%.*s", which takes an int.
    int length = static_cast<int>(diagnostic.text.size());
    const char* name = diagnostic.text.data();
    int size = std::snprintf(nullptr, 0, format, line, length, name);
    if (size <= 0)
        return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    // The extra byte is for the terminating null, which lands on the string's own.
    std::snprintf(&text[0], text.size() + 1, format, line, length, name);
    text.pop_back(); // the line end
    return text;
}

} // namespace fsm2cpp
