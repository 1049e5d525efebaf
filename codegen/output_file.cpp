#include "codegen/output_file.h"

#include "driver/diagnostics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

OutputFile::OutputFile(std::string name) : name_(std::move(name)) {
    // The same as fopen's mode "w": create, or empty an existing file.
    descriptor_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor_ < 0)
        fail();
    buffer_.reserve(flushThreshold * 2);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void OutputFile::fail() const {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), std::strerror(errno));
    exitProgram(1);
}

void OutputFile::flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        ssize_t written = ::write(descriptor_, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

void OutputFile::close() {
    flush();
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        fail();
}
