// fsm-language-server: a server of the Language Server Protocol over standard input and output.
// It answers an editor's requests about FSM descriptions with fsm2cpp's front end and publishes
// fsmcheck's findings as diagnostics. Exit status 0 after shutdown and exit, 1 otherwise.
#include "driver/process.h"
#include "driver/version.h"
#include "server/messages.h"
#include "server/server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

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

    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help") {
            std::fputs(usage, stdout);
            exitProgram(0);
        }
        if (argument == "--version") {
            std::printf("fsm-language-server %s\n%s", FSM2CPP_VERSION, licenceNotice);
            exitProgram(0);
        }
        // Editors' clients pass these; there is only one way to talk, and the end of the input
        // ends the server whatever process started it.
        bool clientOption = argument == "--stdio" || argument.rfind("--clientProcessId=", 0) == 0;
        if (!clientOption) {
            std::fprintf(stderr,
                         "fsm-language-server: unknown argument '%s'\n"
                         "Try 'fsm-language-server --help'.\n",
                         argv[i]);
            exitProgram(2);
        }
    }
    exitProgram(runLanguageServer(readDescriptor(0), writeMessage, FSM2CPP_VERSION));
}
