#include "programs/common/message_printer.h"

#include "analysis/fsm2cpp_messages.h"
#include "programs/common/process.h"

namespace fsm2cpp {

void MessagePrinter::report(const Diagnostic& diagnostic) {
    if (diagnostic.kind == DiagnosticKind::EchoedCharacter) {
        std::fputc(static_cast<unsigned char>(diagnostic.text[0]), messages_);
        return;
    }
    // The scanner's fatal conditions go to standard error, whatever the messages' stream.
    std::FILE* stream = isScannerFailure(diagnostic.kind) ? stderr : messages_;
    std::fprintf(stream, messageFormat(diagnostic.kind), diagnostic.reportedLine,
                 static_cast<int>(diagnostic.text.size()), diagnostic.text.data());
    // After a syntax error the parser stops, and the program ends the run.
    if (diagnostic.kind != DiagnosticKind::SyntaxError)
        exitProgram(1);
}

} // namespace fsm2cpp
