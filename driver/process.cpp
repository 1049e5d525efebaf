#include "driver/process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace fsm2cpp {

void ensureStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor, which is this one.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened != -1)
            close(opened);
    }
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
