// fsm2dot: reads one FSM description on standard input, with fsm2cpp's scanner, parser and
// checks, and writes a Graphviz DOT graph of the machine to standard output. Standard output
// carries the graph alone: what fsm2cpp writes there, echoed characters and diagnostics, goes to
// standard error. The graph is written only once the whole input has been read and accepted, and
// no file is created. Arguments are ignored.
#include "dotgen/dot_writer.h"
#include "driver/diagnostics.h"
#include "language/parser.h"

#include <cstdio>

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    // Echoed characters come one at a time; a line buffer spares a write for each. All texts go
    // through this one stream, so they keep the order produced, and every exit flushes it.
    static char messageBuffer[BUFSIZ];
    std::setvbuf(stderr, messageBuffer, _IOLBF, sizeof messageBuffer);
    messageStream = stderr;
    lineNumber = 1;

    // One of each for the process, never destroyed: the exit frees nothing. Static pointers keep
    // them reachable until then, so a leak checker sees memory held by design, not lost.
    static auto* input = new TextModeInput;
    static auto* scanner = new Scanner(*input, messageStream);
    static auto* model = new StateModel;
    // At the closing "}" fsm2cpp checks the state names before it writes; so does fsm2dot. The
    // graph waits until the parser has also seen the end of the input.
    int status = parseDescription(*scanner, *model, requireDeclaredStates);
    if (status == 0) {
        std::fflush(stderr);
        writeGraph(*model);
    }
    exitProgram(status);
}
