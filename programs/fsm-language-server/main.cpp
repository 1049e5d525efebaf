// fsm-language-server: a server of the Language Server Protocol over standard input and output.
// It answers an editor's requests about FSM descriptions with fsm2cpp's front end and publishes
// fsmcheck's findings as diagnostics. Exit status 0 after shutdown and exit, 1 otherwise.
#include "programs/common/command_line.h"
#include "programs/common/process.h"
#include "server/messages.h"
#include "server/server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fsm2cpp {

namespace {

constexpr const char* usage =
    "Usage: fsm-language-server [--stdio] [--clientProcessId=PID]\n"
    "A language server for FSM descriptions: speaks the Language Server Protocol on standard\n"
    "input and output. Start it from an editor, not by hand.\n"
    "\n"
    "  --stdio     talk over standard input and output (the default and only way)\n"
    "  --clientProcessId=PID\n"
    "              accepted from editors, and ignored\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

// Writes the whole of one framed message to standard output.
bool writeMessage(const std::string& body) {
    std::string message = framedMessage(body);
    std::size_t written = 0;
    while (written < message.size()) {
        ssize_t count = write(1, message.data() + written, message.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += std::size_t(count);
    }
    return true;
}

// Editors' clients pass --stdio and --clientProcessId: there is only one way to talk, and the end
// of the input ends the server whatever process started it.
const std::vector<OptionRule> options = {
    {"stdio"},
    {"clientProcessId", OptionValue::REQUIRED, {}, "a process: --clientProcessId=PID"},
};

void readArguments(int argc, char** argv) {
    CommandLine line = readCommandLine(argc, argv, options);
    if (line.help)
        exitWithText("fsm-language-server", usage, 1);
    if (line.version)
        exitWithText("fsm-language-server", versionText("fsm-language-server"), 1);
    if (!line.problem.empty())
        exitWithUsageError("fsm-language-server", line.problem);
    if (!line.operands.empty())
        exitWithUsageError("fsm-language-server",
                           "unknown argument " + quotedArgument(line.operands[0]));
}

// Each version of a large document is analysed into tens of megabytes that the version before
// frees: kept in the heap rather than handed back to the system, they are reused without the
// cost of faulting fresh pages in.
void keepFreedMemoryForReuse() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

} // namespace

} // namespace fsm2cpp

using namespace fsm2cpp;

int main(int argc, char** argv) {
    ensureStandardStreams();
    installOutOfMemoryHandler();
    ignoreOutputSignals();
    keepFreedMemoryForReuse();

    readArguments(argc, argv);
    exitProgram(runLanguageServer(readDescriptor(0), writeMessage, std::string(toolkitVersion())));
}
