#include "programs/common/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace fsm2cpp {

namespace {

// Opens /dev/null on each closed descriptor of 0, 1 and 2, in the mode given for it.
void openClosedStandardStreams(const int (&modes)[3]) {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor, which is this one.
        int opened = open("/dev/null", modes[fd]);
        if (opened != fd && opened != -1)
            close(opened);
    }
}

} // namespace

void ensureStandardStreams() {
    openClosedStandardStreams({O_RDONLY, O_WRONLY, O_WRONLY});
}

void ensureStandardStreamsOfFilter() {
    // Open for reading only, a standard output refuses every write.
    openClosedStandardStreams({O_RDONLY, O_RDONLY, O_WRONLY});
}

namespace {

void reportOutOfMemory() {
    std::fputs("out of dynamic memory\n", stderr);
    exitProgram(1);
}

} // namespace

void installOutOfMemoryHandler() {
    std::set_new_handler(reportOutOfMemory);
}

void ignoreOutputSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void exitProgram(int status) {
    // std::exit flushes and closes every open stdio stream, standard ones included.
    std::exit(status);
}

} // namespace fsm2cpp
