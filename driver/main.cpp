// fsm2cpp: reads one FSM description on standard input and writes its header and
// implementation file into the current directory. Arguments are ignored.
#include "analysis/front_end.h"
#include "codegen/generator.h"
#include "driver/fixed_diagnostics.h"
#include "driver/process.h"
#include "model/checks.h"

#include <cstdio>
#include <cstring>

using namespace fsm2cpp;

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    ignoreOutputSignals();

    // Every problem ends the run where it is found: the diagnostics end the process themselves.
    FixedTextDiagnostics diagnostics(stdout);
    FrontEnd frontEnd(readDescriptor(0), diagnostics);

    if (!frontEnd.parser.parseDescription())
        exitProgram(1);
    // The closing "}" completes the description: its names are checked and the files written
    // before the token after it is read.
    reportUndeclaredStates(frontEnd.model, diagnostics);
    GenerationResult generated = generateCode(frontEnd.model);
    if (generated.errorNumber != 0) {
        std::fprintf(stderr, "%s: %s\n", generated.fileName.c_str(),
                     std::strerror(generated.errorNumber));
        exitProgram(1);
    }
    exitProgram(frontEnd.parser.parseEndOfInput() ? 0 : 1);
}
