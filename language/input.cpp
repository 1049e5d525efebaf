/*
 * Translates raw bytes to text mode through a block buffer, keeping its state between calls so
 * that the places where reads split do not show. TextModeInput refills the block from its RawRead
 * when it is used up, and read copies plain runs out of it. The end and a failure both set ended_,
 * which stops raw reads; errorNumber_ tells them apart.
 */
#include "language/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace fsm2cpp {

namespace {
constexpr char carriageReturn = '\r';
constexpr char endOfFileMark = 26;
} // namespace

RawRead readDescriptor(int descriptor) {
    return [descriptor](char* into, std::size_t capacity) -> long {
        for (;;) {
            long count = ::read(descriptor, into, capacity);
            if (count >= 0 || errno != EINTR)
                return count;
        }
    };
}

RawRead readText(std::string_view text) {
    // The offset lives in the callable, so a copy of it reads on from its own position.
    return [text, offset = std::size_t(0)](char* into, std::size_t capacity) mutable -> long {
        std::size_t count = std::min(capacity, text.size() - offset);
        text.copy(into, count, offset);
        offset += count;
        return static_cast<long>(count);
    };
}

TextModeInput::TextModeInput(RawRead rawRead) : rawRead_(std::move(rawRead)) {}

bool TextModeInput::readBlock() {
    long count = rawRead_(block_, blockSize);
    if (count <= 0) {
        // A failure must leave errorNumber_ nonzero, because read tests it, hence EIO when errno
        // is 0.
        if (count < 0)
            errorNumber_ = errno != 0 ? errno : EIO;
        ended_ = true;
        return false;
    }
    position_ = 0;
    end_ = static_cast<std::size_t>(count);
    return true;
}

long TextModeInput::read(char* into, std::size_t capacity) {
    std::size_t produced = 0;
    while (produced < capacity && !ended_) {
        if (position_ == end_) {
            // Hand over what is ready rather than wait for more; a pending CR needs the next byte.
            if (produced > 0 || !readBlock())
                break;
        }
        // For "\r\r\n" the first CR is stored when the second is seen, and the second is dropped
        // at the line feed, giving "\r\n". The byte looked at is not consumed here.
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
        // This searches only the length left by the CR search, so the earlier of the two bytes
        // ends the run.
        if (const void* mark = std::memchr(from, endOfFileMark, length))
            length = static_cast<const char*>(mark) - from;
        std::memcpy(into + produced, from, length);
        produced += length;
        position_ += length;
        // Past this test the run stopped at a CR or byte 26, and block_[position_] is a valid
        // byte.
        if (position_ == end_ || produced == capacity)
            continue;
        if (block_[position_] == endOfFileMark) {
            ended_ = true;
        } else {
            carriageReturnPending_ = true;
            ++position_;
        }
    }
    // Later calls skip the loop and end here again.
    if (errorNumber_ != 0 && produced == 0)
        return -1;
    // A CR held back for the next byte is a CR after all when no byte follows.
    if (ended_ && errorNumber_ == 0 && carriageReturnPending_ && produced < capacity) {
        // Cleared so that the next call returns 0.
        carriageReturnPending_ = false;
        into[produced++] = carriageReturn;
    }
    return static_cast<long>(produced);
}

} // namespace fsm2cpp
