// A generated file: created (or emptied) on construction, written through a buffer, and closed
// with every write checked. Any failure reports "NAME: REASON" on standard error and ends the
// process with status 1, so a file is either complete or the run fails.
#pragma once

#include <string>
#include <string_view>

class OutputFile {
  public:
    explicit OutputFile(std::string name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    OutputFile& operator<<(std::string_view text) {
        buffer_.append(text.data(), text.size());
        if (buffer_.size() >= flushThreshold)
            flush();
        return *this;
    }

    // Writes out what is buffered and closes the file.
    void close();

    const std::string& name() const { return name_; }

  private:
    static constexpr std::size_t flushThreshold = 1 << 16;

    void flush();
    [[noreturn]] void fail() const;

    std::string name_;
    int descriptor_ = -1;
    std::string buffer_;
};
