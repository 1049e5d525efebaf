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
    buffer_.reset(new char[bufferSize]);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void OutputFile::fail() const {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), std::strerror(errno));
    exitProgram(1);
}

void OutputFile::writeAll(const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(descriptor_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::flush() {
    writeAll(buffer_.get(), used_);
    used_ = 0;
}

// A text that does not fit in what is left of the buffer: the buffer is written out, and a text
// as large as the buffer itself goes straight to the file.
void OutputFile::writeLarge(std::string_view text) {
    flush();
    if (text.size() >= bufferSize) {
        writeAll(text.data(), text.size());
        return;
    }
    text.copy(buffer_.get(), text.size());
    used_ = text.size();
}

void OutputFile::close() {
    flush();
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        fail();
}
