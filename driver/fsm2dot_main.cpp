// fsm2dot: reads one FSM description on standard input, with fsm2cpp's scanner, parser and
// checks, and writes a Graphviz DOT graph of the machine to standard output. Standard output
// carries the graph alone: what fsm2cpp writes there, echoed characters and diagnostics, goes to
// standard error. The graph is written only once the whole input has been read and accepted, and
// no file is created. Arguments are ignored.
#include "dotgen/dot_writer.h"
#include "driver/fixed_diagnostics.h"
#include "driver/process.h"
#include "language/parser.h"
#include "model/checks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void writeGraph(const std::string& graph) {
    if (std::fwrite(graph.data(), 1, graph.size(), stdout) != graph.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "standard output: %s\n", std::strerror(errno));
        exitProgram(1);
    }
}

} // namespace

int main() {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    // Echoed characters come one at a time; a line buffer spares a write for each. All texts go
    // through this one stream, so they keep the order produced, and every exit flushes it.
    static char messageBuffer[BUFSIZ];
    std::setvbuf(stderr, messageBuffer, _IOLBF, sizeof messageBuffer);

    FixedTextDiagnostics diagnostics(stderr);
    TextModeInput input(readDescriptor(0));
    Scanner scanner(input, diagnostics);
    StateModel model;
    ModelBuilder builder(model, diagnostics);
    Parser parser(scanner, builder, diagnostics);

    // At the closing "}" fsm2cpp checks the state names before it writes; so does fsm2dot. The
    // graph waits until the parser has also seen the end of the input.
    if (!parser.parseDescription())
        exitProgram(1);
    reportUndeclaredStates(model, diagnostics);
    if (!parser.parseEndOfInput())
        exitProgram(1);
    std::fflush(stderr);
    writeGraph(dotGraph(model));
    exitProgram(0);
}
