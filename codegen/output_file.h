// A generated file: created (or emptied) on construction and written through a buffer, every
// write and the close checked. The first failure is kept, and nothing is written after it, so a
// file is either complete or the failure says why.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

class OutputFile {
  public:
    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Every text is one name or less, so it fits in the buffer: a name is at most the
    // scanner's window. Most are a few bytes, copied in place.
    OutputFile& operator<<(std::string_view text) {
        if (text.size() > bufferSize - used_)
            flush();
        text.copy(buffer_.get() + used_, text.size());
        used_ += text.size();
        return *this;
    }

    // Writes out what is buffered and closes the file.
    void close();

    // The error number of the first failure, 0 while there has been none.
    int errorNumber() const { return errorNumber_; }

  private:
    static constexpr std::size_t bufferSize = 1 << 16;

    void flush();
    void fail();

    int descriptor_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int errorNumber_ = 0;
};

} // namespace fsm2cpp
