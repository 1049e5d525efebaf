// Where the generators' text goes: a sink that the program supplies (a file, a string), and the
// buffered stream the writers write through. Every failure is kept as an error number, the first
// one only; after it nothing more is written.
#pragma once

#include "source/short_text.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace fsm2cpp {

class OutputSink {
  public:
    virtual ~OutputSink() = default;
    // Takes all the bytes, or returns the error that stopped it.
    virtual int write(std::string_view bytes) = 0;
    // Completes the output; the error that stopped it, or 0.
    virtual int close() { return 0; }
};

// Creates the sinks of the files a generator writes, by name.
class OutputDirectory {
  public:
    // A sink for the file; when it cannot be created, none, with the cause in errorNumber.
    virtual std::unique_ptr<OutputSink> create(const std::string& name, int& errorNumber) = 0;

  protected:
    ~OutputDirectory() = default;
};

// Files in the current directory, created or emptied as fopen's mode "w" does.
class CurrentDirectory final : public OutputDirectory {
  public:
    std::unique_ptr<OutputSink> create(const std::string& name, int& errorNumber) override;
};

// A text in memory.
class StringSink final : public OutputSink {
  public:
    int write(std::string_view bytes) override {
        text.append(bytes);
        return 0;
    }
    std::string text;
};

// The writers' stream: copies what it is given into a buffer and hands the buffer to the sink
// when it is full, and at close.
class OutputStream {
  public:
    explicit OutputStream(OutputSink& sink) : sink_(sink), buffer_(new char[bufferSize]) {}
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    OutputStream& operator<<(std::string_view text) {
        if (text.size() > bufferSize - used_) {
            flush();
            if (text.size() > bufferSize) { // a text longer than the buffer goes as it is
                pass(text);
                return *this;
            }
        }
        text.copy(buffer_.get() + used_, text.size());
        used_ += text.size();
        return *this;
    }

    // The texts one after another, as << writes them, with one look at the room they need: a
    // statement of the generated code is written in one call, and a literal's copy takes its
    // length from the literal.
    template <typename... Texts> void put(const Texts&... texts) {
        std::size_t size = (std::string_view(texts).size() + ...);
        if (size > bufferSize - used_) {
            flush();
            if (size > bufferSize) {
                (*this << ... << texts);
                return;
            }
        }
        char* end = buffer_.get() + used_;
        ((end = append(end, texts)), ...);
        used_ = static_cast<std::size_t>(end - buffer_.get());
    }

    // Hands the rest to the sink and closes it.
    void close();

    int errorNumber() const { return errorNumber_; }

    static constexpr std::size_t bufferSize = 1 << 16;

  private:
    static char* append(char* end, std::string_view text) {
        shortText::copy(end, text.data(), text.size());
        return end + text.size();
    }
    void flush();
    void pass(std::string_view bytes);

    OutputSink& sink_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int errorNumber_ = 0;
};

} // namespace fsm2cpp
