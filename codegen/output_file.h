// A generated file: created (or emptied) on construction, written through a buffer, and closed
// with every write checked. Any failure reports "NAME: REASON" on standard error and ends the
// process with status 1, so a file is either complete or the run fails.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class OutputFile {
  public:
    explicit OutputFile(std::string name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Most texts are a few bytes: they are copied into the buffer in place; only a text that
    // does not fit goes the slow way.
    OutputFile& operator<<(std::string_view text) {
        if (text.size() <= bufferSize - used_) {
            text.copy(buffer_.get() + used_, text.size());
            used_ += text.size();
        } else {
            writeLarge(text);
        }
        return *this;
    }

    // Writes out what is buffered and closes the file.
    void close();

    const std::string& name() const { return name_; }

  private:
    static constexpr std::size_t bufferSize = 1 << 16;

    void flush();
    void writeLarge(std::string_view text);
    void writeAll(const char* data, std::size_t size);
    [[noreturn]] void fail() const;

    std::string name_;
    int descriptor_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};
