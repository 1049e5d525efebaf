/*
 * Reports problems and ends the process: reportError prints with the shared line number and
 * returns, while the fatal functions print first and then leave through exitProgram with status 1.
 */
#include "driver/diagnostics.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <unistd.h>

int lineNumber = 0;
std::FILE* messageStream = stdout;

void reportError(const char* message) {
    std::fprintf(messageStream, "Line %d:%s\n", lineNumber, message);
}

void exitProgram(int status) {
    // std::exit flushes and closes every open stdio stream, standard ones included.
    std::exit(status);
}

void fatalMessage(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(messageStream, format, arguments);
    va_end(arguments);
    exitProgram(1);
}

void fatalSystemError(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    exitProgram(1);
}

void ensureStandardStreams() {
    // Counting upwards fills the lower descriptors first, which the open below relies on.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free descriptor, which is this one.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened != -1)
            close(opened);
    }
}

// operator new calls its handler again and again until memory is found, so this one must not
// return.
static void reportOutOfMemory() {
    fatalSystemError("out of dynamic memory");
}

void installOutOfMemoryHandler() {
    std::set_new_handler(reportOutOfMemory);
}
