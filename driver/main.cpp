// fsm2cpp: reads one FSM description on standard input and writes its header and
// implementation file into the current directory. Arguments are ignored.
#include "codegen/generator.h"
#include "driver/fixed_diagnostics.h"
#include "driver/process.h"
#include "language/parser.h"
#include "model/checks.h"

#include <cstdio>
#include <cstring>

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    ignoreOutputSignals();

    // Every problem ends the run where it is found: the diagnostics end the process themselves.
    FixedTextDiagnostics diagnostics(stdout);
    TextModeInput input(readDescriptor(0));
    Scanner scanner(input, diagnostics);
    StateModel model;
    ModelBuilder builder(model, diagnostics);
    Parser parser(scanner, builder, diagnostics);

    if (!parser.parseDescription())
        exitProgram(1);
    // The closing "}" completes the description: its names are checked and the files written
    // before the token after it is read.
    reportUndeclaredStates(model, diagnostics);
    GenerationResult generated = generateCode(model);
    if (generated.errorNumber != 0) {
        std::fprintf(stderr, "%s: %s\n", generated.fileName.c_str(),
                     std::strerror(generated.errorNumber));
        exitProgram(1);
    }
    exitProgram(parser.parseEndOfInput() ? 0 : 1);
}
