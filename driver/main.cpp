// fsm2cpp: reads one FSM description on standard input and writes its header and
// implementation file into the current directory. Arguments are ignored.
#include "codegen/generator.h"
#include "driver/diagnostics.h"
#include "language/parser.h"

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    lineNumber = 1;

    // One of each for the process, never destroyed: the exit frees nothing. Static pointers keep
    // them reachable until then, so a leak checker sees memory held by design, not lost.
    static auto* input = new TextModeInput;
    static auto* scanner = new Scanner(*input, messageStream);
    static auto* model = new StateModel;
    exitProgram(parseDescription(*scanner, *model, generateCode));
}
