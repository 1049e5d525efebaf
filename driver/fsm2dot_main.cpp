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
#include "driver/fixed_diagnostics.h"
#include "driver/process.h"
#include "driver/version.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

struct CommandLine {
    Format format = Format::dot;
    std::string file;        // empty for standard input
    std::string highlighted; // empty for none
};

[[noreturn]] void usageError(const std::string& problem) {
    std::fprintf(stderr, "fsm2dot: %s\n%s", problem.c_str(), usage);
    exitProgram(2);
}

bool setFormat(CommandLine& line, const std::string& name) {
    if (name == "dot")
        line.format = Format::dot;
    else if (name == "mermaid")
        line.format = Format::mermaid;
    else if (name == "plantuml")
        line.format = Format::plantuml;
    else
        return false;
    return true;
}

// Options come before or after the file; "--" ends them, and "-" names standard input.
CommandLine readCommandLine(int argc, char** argv) {
    CommandLine line;
    bool haveFile = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (haveFile)
                usageError("more than one file: '" + argument + "'");
            haveFile = true;
            line.file = argument == "-" && !optionsEnded ? "" : argument;
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            std::fputs(usage, stdout);
            exitProgram(0);
        } else if (argument == "--version") {
            std::printf("fsm2dot %s\n%s", FSM2CPP_VERSION, licenceNotice);
            exitProgram(0);
        } else if (argument.rfind("--format=", 0) == 0) {
            if (!setFormat(line, argument.substr(9)))
                usageError("unknown format '" + argument.substr(9) + "'");
        } else if (argument == "--format") {
            if (i + 1 == argc)
                usageError("--format needs a format");
            if (!setFormat(line, argv[++i]))
                usageError("unknown format '" + std::string(argv[i]) + "'");
        } else if (argument.rfind("--highlight=", 0) == 0 || argument == "--highlight") {
            bool joined = argument != "--highlight";
            if (!joined && i + 1 == argc)
                usageError("--highlight needs a state");
            line.highlighted = joined ? argument.substr(12) : argv[++i];
            if (line.highlighted.empty())
                usageError("--highlight needs a state");
        } else {
            usageError("unknown option '" + argument + "'");
        }
    }
    return line;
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

    CommandLine line = readCommandLine(argc, argv);
    AnalysisOptions withoutTrivia; // the picture needs the model alone
    withoutTrivia.trivia = false;
    Analysis analysis = analyzeInput(readDescriptor(openDescription(line.file)), withoutTrivia);

    // What fsm2cpp would print, in its order and with its texts, on standard error; the first
    // error ends the run as it ends fsm2cpp's. The picture needs the whole input accepted.
    FixedTextDiagnostics diagnostics(stderr);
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
