// The protocol's framing: each message is a header block of "Name: value" lines, each ended by
// CR LF (a lone LF is taken too), an empty line, and a body of exactly Content-Length bytes.
#pragma once

#include "language/input.h"

#include <cstddef>
#include <string>

namespace fsm2cpp {

struct IncomingMessage {
    enum Status {
        BODY,             // body holds a whole message body
        MALFORMED_HEADER, // the header block, and the body it framed, skipped; problem says why
        END,              // the input ended, perhaps inside a message
    } status = END;
    std::string body;
    std::string problem;
};

class MessageReader {
  public:
    // A header block longer than this is malformed; it is skipped through its empty line.
    static constexpr std::size_t longestHeader = 8192;

    explicit MessageReader(RawRead read) : read_(std::move(read)) {}

    // Waits for the next whole message: a body whose Content-Length promises more than has
    // arrived is waited for until it arrives or the input ends.
    IncomingMessage next();

  private:
    bool readMore(); // false at the end of the input or after a failed read
    bool nextLine(std::string& line, bool& tooLong);
    void compact();

    RawRead read_;
    std::string buffer_;
    std::size_t position_ = 0; // the first byte not yet taken
    bool ended_ = false;
};

// Frames a body as one message.
std::string framedMessage(const std::string& body);

} // namespace fsm2cpp
