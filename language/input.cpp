#include "language/input.h"

#include "driver/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
constexpr char carriageReturn = '\r';
constexpr char endOfFileMark = 26;
} // namespace

long readStandardInput(char* into, std::size_t capacity) {
    for (;;) {
        long count = ::read(0, into, capacity);
        if (count >= 0 || errno != EINTR)
            return count;
    }
}

TextModeInput::TextModeInput(RawRead rawRead) : rawRead_(std::move(rawRead)) {}

bool TextModeInput::readBlock() {
    long count = rawRead_(block_, blockSize);
    if (count < 0)
        fatalSystemError("read() in flex scanner failed");
    if (count == 0) {
        ended_ = true;
        return false;
    }
    position_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
}

std::size_t TextModeInput::read(char* into, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity && !ended_) {
        if (position_ == end_) {
            // Hand over what is ready rather than wait for more; a pending CR needs the next byte.
            if (produced > 0 || !readBlock())
                break;
        }
        if (carriageReturnPending_) {
            carriageReturnPending_ = false;
            if (block_[position_] != '\n')
                into[produced++] = carriageReturn;
            continue;
        }
        // Copy the plain run up to the next CR or byte 26 in one piece.
        const char* from = block_ + position_;
        std::size_t length = std::min(end_ - position_, capacity - produced);
        if (const void* cr = std::memchr(from, carriageReturn, length))
            length = static_cast<const char*>(cr) - from;
        if (const void* mark = std::memchr(from, endOfFileMark, length))
            length = static_cast<const char*>(mark) - from;
        std::memcpy(into + produced, from, length);
        produced += length;
        position_ += length;
        if (position_ == end_ || produced == capacity)
            continue;
        if (block_[position_] == endOfFileMark) {
            ended_ = true;
        } else {
            carriageReturnPending_ = true;
            ++position_;
        }
    }
    if (ended_ && carriageReturnPending_ && produced < capacity) {
        carriageReturnPending_ = false;
        into[produced++] = carriageReturn;
    }
    return produced;
}
