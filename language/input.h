// Raw input in text mode: a carriage return directly before a line feed is dropped, and a byte
// 26 ends the input, whatever the input is connected to and however the reads split it.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace fsm2cpp {

// Reads raw bytes into a buffer; returns their count, 0 at the end, or -1 with errno set.
using RawRead = std::function<long(char* into, std::size_t capacity)>;

// The raw read of a file descriptor, retried when a signal interrupts it.
RawRead readDescriptor(int descriptor);

// Raw reads of a text held in memory, which must outlive the reads.
RawRead readText(std::string_view text);

// Text in text mode, as the scanner reads it.
class TextSource {
  public:
    // Stores up to capacity bytes and returns their count: 0 at the end of the input, -1 when a
    // read failed (errorNumber() tells why).
    virtual long read(char* into, std::size_t capacity) = 0;
    virtual int errorNumber() const = 0;

  protected:
    ~TextSource() = default;
};

class TextModeInput final : public TextSource {
  public:
    static constexpr std::size_t blockSize = 8192; // the most one raw read asks for

    explicit TextModeInput(RawRead rawRead);

    // Stores up to capacity bytes of translated input and returns their count: 0 at the end of
    // the input, -1 when a raw read failed (errorNumber() tells why). Reads raw input only when
    // it holds none. After the end or a failure every call returns the same again.
    long read(char* into, std::size_t capacity) override;

    int errorNumber() const override { return errorNumber_; }

  private:
    bool readBlock(); // false at the end of the input or after a failure

    RawRead rawRead_;
    char block_[blockSize];
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool carriageReturnPending_ = false; // a CR at the end of a block, waiting for the next byte
    bool ended_ = false;
    int errorNumber_ = 0; // set once a raw read has failed
};

} // namespace fsm2cpp
