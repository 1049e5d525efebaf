// fsm2cpp: reads one FSM description on standard input and writes its header and
// implementation file into the current directory. Arguments are ignored.
#include "analysis/front_end.h"
#include "codegen/generator.h"
#include "model/undeclared_states.h"
#include "programs/common/message_printer.h"
#include "programs/common/process.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace fsm2cpp;

namespace {

// A person who runs fsm2cpp at a terminal, with arguments it ignores or none, would otherwise
// see nothing happen: one line says what it waits for. Files and pipes see nothing of it.
void announceReadingFromTerminal() {
    if (isatty(0))
        std::fputs("fsm2cpp: reading a description from the terminal until Ctrl-D; run it as "
                   "'fsm2cpp < door.fsm' (arguments are ignored; see man fsm2cpp)\n",
                   stderr);
}

} // namespace

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    ignoreOutputSignals();
    announceReadingFromTerminal();

    // Every problem ends the run where it is found: the diagnostics end the process themselves.
    MessagePrinter diagnostics(stdout);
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
