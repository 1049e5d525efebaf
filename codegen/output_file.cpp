/*
 * Writes a file through a buffer with POSIX calls, keeping the first error. A failed open records
 * its error, which stops flush from ever using the invalid descriptor.
 */
#include "codegen/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fsm2cpp {

OutputFile::OutputFile(const std::string& name) : buffer_(new char[bufferSize]) {
    // The same as fopen's mode "w": create, or empty an existing file.
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor_ < 0)
        fail();
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// An errno of 0 becomes EIO, since a stored 0 would read as success.
void OutputFile::fail() {
    if (errorNumber_ == 0)
        errorNumber_ = errno != 0 ? errno : EIO;
}

void OutputFile::flush() {
    const char* data = buffer_.get();
    std::size_t size = used_;
    used_ = 0;
    while (size > 0 && errorNumber_ == 0) {
        ssize_t written = ::write(descriptor_, data, size);
        if (written < 0) {
            if (errno != EINTR)
                fail();
            continue;
        }
        // A write may accept only part of the data; the loop continues with the rest.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

void OutputFile::close() {
    flush();
    if (descriptor_ < 0)
        return;
    int descriptor = descriptor_;
    // Cleared before closing, so the destructor cannot close the same descriptor again.
    descriptor_ = -1;
    if (::close(descriptor) != 0)
        fail();
}

} // namespace fsm2cpp
