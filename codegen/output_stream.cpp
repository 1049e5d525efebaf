/*
 * Implements the file sink and the buffered stream in front of it. Text collects in the stream's
 * buffer, passes through its error check to the sink, and reaches the descriptor when the sink's
 * write loop has taken every byte or failed.
 */
#include "codegen/output_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fsm2cpp {

namespace {

// Call this straight after the failing call, before another can change errno.
int lastError() {
    return errno != 0 ? errno : EIO;
}

// Owns the descriptor: the destructor closes it if close() was not called, but that result is
// lost.
class FileSink final : public OutputSink {
  public:
    explicit FileSink(int descriptor) : descriptor_(descriptor) {}
    ~FileSink() override {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    int write(std::string_view bytes) override {
        const char* data = bytes.data();
        std::size_t size = bytes.size();
        while (size > 0) {
            ssize_t written = ::write(descriptor_, data, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            data += written;
            size -= static_cast<std::size_t>(written);
        }
        return 0;
    }

    int close() override {
        int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) != 0 ? lastError() : 0;
    }

  private:
    int descriptor_;
};

} // namespace

std::unique_ptr<OutputSink> CurrentDirectory::create(const std::string& name, int& errorNumber) {
    int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        errorNumber = lastError();
        return nullptr;
    }
    return std::make_unique<FileSink>(descriptor);
}

void OutputStream::pass(std::string_view bytes) {
    if (errorNumber_ == 0)
        errorNumber_ = sink_.write(bytes);
}

void OutputStream::flush() {
    std::size_t size = used_;
    // Reset even if the sink fails, so the buffer has room for later text.
    used_ = 0;
    if (size > 0)
        pass(std::string_view(buffer_.get(), size));
}

void OutputStream::close() {
    flush();
    // The sink is closed even after a failed write, but the earlier error is the one kept.
    int closed = sink_.close();
    if (errorNumber_ == 0)
        errorNumber_ = closed;
}

} // namespace fsm2cpp
