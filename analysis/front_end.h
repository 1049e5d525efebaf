// The front end's objects for one description, wired together: raw input through the text-mode
// layer to the scanner, the parser and the model builder, every problem to the one sink.
#pragma once

#include "language/input.h"
#include "language/parser.h"
#include "language/scanner.h"
#include "model/declarations.h"
#include "model/model.h"
#include "source/diagnostic.h"

#include <utility>

namespace fsm2cpp {

struct FrontEnd {
    FrontEnd(RawRead read, DiagnosticSink& diagnostics, TokenObserver* observer = nullptr)
        : input(std::move(read)), scanner(input, diagnostics), builder(model, diagnostics),
          parser(scanner, builder, diagnostics, observer) {}
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    TextModeInput input;
    Scanner scanner;
    StateModel model;
    ModelBuilder builder;
    Parser parser;
};

} // namespace fsm2cpp
