// Standard input in text mode: a carriage return directly before a line feed is dropped, and a
// byte 26 ends the input, whatever the input is connected to and however the reads split it.
#pragma once

#include <cstddef>
#include <functional>

// Reads raw bytes into a buffer; returns their count, 0 at the end, or -1 with errno set.
using RawRead = std::function<long(char* into, std::size_t capacity)>;

// The raw read of standard input.
long readStandardInput(char* into, std::size_t capacity);

class TextModeInput {
  public:
    static constexpr std::size_t blockSize = 8192; // the most one low-level read asks for

    explicit TextModeInput(RawRead rawRead = readStandardInput);

    // Stores up to capacity bytes of translated input; returns their count, 0 at the end of the
    // input. Reads raw input only when it holds none. A failed read ends the process.
    std::size_t read(char* into, std::size_t capacity);

  private:
    bool readBlock(); // false at the end of the input

    RawRead rawRead_;
    char block_[blockSize];
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    bool carriageReturnPending_ = false; // a CR at the end of a block, waiting for the next byte
    bool ended_ = false;
};
