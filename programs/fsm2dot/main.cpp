// fsm2dot: reads one FSM description, from the file named on the command line or else from
// standard input, with fsm2cpp's scanner, parser and checks, and writes a picture of the machine
// to standard output: a Graphviz DOT graph, or with --format=mermaid a Mermaid state diagram, or
// with --format=plantuml a PlantUML state diagram.
// Standard output carries the picture alone: what fsm2cpp writes there, echoed characters and
// diagnostics, goes to standard error. The picture is written only once the whole input has been
// read and accepted, and no file is created.
#include "analysis/analysis.h"
#include "dotgen/dot_writer.h"
#include "dotgen/mermaid_writer.h"
#include "dotgen/plantuml_writer.h"
#include "programs/common/command_line.h"
#include "programs/common/message_printer.h"
#include "programs/common/process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fsm2cpp {

namespace {

const char* const usage =
    "Usage: fsm2dot [--format=dot|mermaid|plantuml] [--highlight=STATE] [FILE]\n"
    "Draw the finite state machine described in FILE, or on standard\n"
    "input, as a Graphviz DOT graph, a Mermaid or a PlantUML state diagram.\n"
    "\n"
    "  --format=dot       a graph for Graphviz's dot (the default)\n"
    "  --format=mermaid   a stateDiagram-v2 for Mermaid\n"
    "  --format=plantuml  a state diagram for PlantUML\n"
    "  --highlight=STATE  mark the concrete state STATE, filled and bold\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

enum class Format { dot, mermaid, plantuml };

struct Settings {
    Format format = Format::dot;
    std::string file;        // empty for standard input
    std::string highlighted; // empty for none
};

[[noreturn]] void usageError(const std::string& problem) {
    exitWithUsageError("fsm2dot", problem);
}

Format formatNamed(const std::string& name) {
    if (name == "mermaid")
        return Format::mermaid;
    if (name == "plantuml")
        return Format::plantuml;
    if (name != "dot")
        usageError("unknown format " + quotedArgument(name));
    return Format::dot;
}

const std::vector<OptionRule> options = {
    {"format", OptionValue::REQUIRED, {}, "a format"},
    {"highlight", OptionValue::REQUIRED, {}, "a state"},
};

Settings readArguments(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv, options);
    if (line.help)
        exitWithText("fsm2dot", usage, 1);
    if (line.version)
        exitWithText("fsm2dot", versionText("fsm2dot"), 1);
    if (!line.problem.empty())
        usageError(line.problem);
    if (line.operands.size() > 1)
        usageError("more than one file: " + quotedArgument(line.operands[1]));
    Settings settings;
    for (const GivenOption& option : line.options) {
        if (option.name == "format")
            settings.format = formatNamed(*option.value);
        else if (option.name == "highlight")
            settings.highlighted = *option.value;
    }
    // "-" names standard input.
    if (!line.operands.empty() && line.operands[0] != "-")
        settings.file = line.operands[0];
    return settings;
}

// The descriptor to read the description from; a file that cannot be opened, or a directory,
// ends the run with the file's name and the reason.
int openDescription(const std::string& file) {
    if (file.empty())
        return 0;
    int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        descriptor = -1;
        errno = EISDIR;
    }
    if (descriptor < 0) {
        std::fprintf(stderr, "fsm2dot: %s: %s\n", file.c_str(), std::strerror(errno));
        exitProgram(1);
    }
    return descriptor;
}

// The state to highlight must be a concrete state of the machine: only a concrete state can be
// the current one, which is what a highlight marks. Anything else is a usage error.
void checkHighlighted(const std::string& name, const StateModel& model) {
    if (name.empty())
        return;
    const State* state = model.findState(name);
    if (state == nullptr)
        usageError("--highlight: the machine has no state '" + name + "'");
    if (!isConcrete(state->kind))
        usageError("--highlight: '" + name +
                   "' is a super state, which is never the current state; name a concrete state");
}

std::string picture(Format format, const StateModel& model, const DrawingOptions& options) {
    switch (format) {
    case Format::mermaid:
        return mermaidDiagram(model, options);
    case Format::plantuml:
        return plantUmlDiagram(model, options);
    case Format::dot:
        break;
    }
    return dotGraph(model, options);
}

void writePicture(const std::string& picture) {
    if (std::fwrite(picture.data(), 1, picture.size(), stdout) != picture.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "standard output: %s\n", std::strerror(errno));
        exitProgram(1);
    }
}

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

int main(int argc, char** argv) {
    ensureStandardStreamsOfFilter();
    installOutOfMemoryHandler();
    // Echoed characters come one at a time; a line buffer spares a write for each. All texts go
    // through this one stream, so they keep the order produced, and every exit flushes it.
    static char messageBuffer[BUFSIZ];
    std::setvbuf(stderr, messageBuffer, _IOLBF, sizeof messageBuffer);

    Settings line = readArguments(argc, argv);
    AnalysisOptions withoutTrivia; // the picture needs the model alone
    withoutTrivia.trivia = false;
    Analysis analysis = analyzeInput(readDescriptor(openDescription(line.file)), withoutTrivia);

    // What fsm2cpp would print, in its order and with its texts, on standard error; the first
    // error ends the run as it ends fsm2cpp's. The picture needs the whole input accepted.
    MessagePrinter diagnostics(stderr);
    for (const StoredDiagnostic& stored : analysis.diagnostics) {
        diagnostics.report(stored.view());
        if (stored.diagnostic.kind == DiagnosticKind::SyntaxError)
            exitProgram(1);
    }
    if (!analysis.inputComplete)
        exitProgram(1);
    checkHighlighted(line.highlighted, *analysis.model);
    std::fflush(stderr);
    DrawingOptions options;
    options.highlightedState = line.highlighted;
    writePicture(picture(line.format, *analysis.model, options));
    exitProgram(0);
}
