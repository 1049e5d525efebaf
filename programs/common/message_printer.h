// fsm2cpp's diagnostics: each problem in its fixed text, on its fixed stream, and the end of the
// process where fsm2cpp ends. fsm2dot shows the same texts on another stream.
#pragma once

#include "source/diagnostic.h"

#include <cstdio>

namespace fsm2cpp {

class MessagePrinter : public DiagnosticSink {
  public:
    // messages receives the diagnostics about the description and the echoed characters;
    // standard error the scanner's fatal messages.
    explicit MessagePrinter(std::FILE* messages) : messages_(messages) {}

    // Writes the text. Every problem but a syntax error and an echoed character ends the
    // process with status 1; after a syntax error the parser stops and the program ends.
    void report(const Diagnostic& diagnostic) override;

  private:
    std::FILE* messages_;
};

} // namespace fsm2cpp
