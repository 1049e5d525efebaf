#include "server/messages.h"

#include <algorithm>
#include <cctype>

namespace fsm2cpp {

namespace {

constexpr std::size_t readSize = 65536;
// Bodies beyond this are refused: no document or request comes near it.
constexpr unsigned long long largestBody = 1ull << 40;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The value of a Content-Length header; false when it is not a plain decimal count.
bool parseLength(std::string_view text, unsigned long long& length) {
    text = trimmed(text);
    if (text.empty() || text.size() > 13)
        return false;
    length = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + static_cast<unsigned long long>(c - '0');
    }
    return length <= largestBody;
}

} // namespace

bool MessageReader::readMore() {
    if (ended_)
        return false;
    compact();
    std::size_t held = buffer_.size();
    buffer_.resize(held + readSize);
    long count = read_(&buffer_[held], readSize);
    buffer_.resize(held + std::size_t(std::max(count, 0L)));
    if (count <= 0)
        ended_ = true;
    return count > 0;
}

void MessageReader::compact() {
    if (position_ > 0 && position_ * 2 >= buffer_.size()) {
        buffer_.erase(0, position_);
        position_ = 0;
    }
}

// Takes one line without its line end. A line longer than a header may be is taken in part
// and flagged, so that a stream without line ends cannot fill the memory.
bool MessageReader::nextLine(std::string& line, bool& tooLong) {
    for (;;) {
        std::size_t lineFeed = buffer_.find('\n', position_);
        if (lineFeed != std::string::npos) {
            std::size_t end = lineFeed;
            if (end > position_ && buffer_[end - 1] == '\r')
                --end;
            line.assign(buffer_, position_, end - position_);
            position_ = lineFeed + 1;
            return true;
        }
        if (buffer_.size() - position_ > longestHeader) {
            tooLong = true;
            position_ = buffer_.size();
        }
        if (!readMore())
            return false;
    }
}

IncomingMessage MessageReader::next() {
    IncomingMessage message;
    std::string line;
    bool tooLong = false;
    bool inHeader = false;
    bool haveLength = false;
    unsigned long long length = 0;
    std::size_t headerSize = 0;
    for (;;) {
        if (!nextLine(line, tooLong))
            return message; // END
        if (line.empty()) {
            if (!inHeader && !tooLong)
                continue; // blank lines between messages
            break;
        }
        inHeader = true;
        headerSize += line.size() + 2;
        if (headerSize > longestHeader)
            tooLong = true;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (message.problem.empty())
                message.problem = "a header line without ':'";
            continue;
        }
        std::string_view name = trimmed(std::string_view(line).substr(0, colon));
        if (!equalsIgnoringCase(name, "Content-Length"))
            continue;
        if (!parseLength(std::string_view(line).substr(colon + 1), length)) {
            if (message.problem.empty())
                message.problem = "Content-Length is not a count of bytes";
            continue;
        }
        haveLength = true;
    }
    if (tooLong)
        message.problem = "a header block longer than " + std::to_string(longestHeader) + " bytes";
    else if (message.problem.empty() && !haveLength)
        message.problem = "no Content-Length header";
    // A header block with a bad line but a Content-Length still frames a body: it is skipped,
    // so that the next message is read from its own start.
    if (!message.problem.empty() && (tooLong || !haveLength)) {
        message.status = IncomingMessage::MALFORMED_HEADER;
        return message;
    }
    while (buffer_.size() - position_ < length)
        if (!readMore())
            return message; // END: the promised body never came
    message.status =
        message.problem.empty() ? IncomingMessage::BODY : IncomingMessage::MALFORMED_HEADER;
    if (message.problem.empty())
        message.body.assign(buffer_, position_, std::size_t(length));
    position_ += std::size_t(length);
    return message;
}

std::string framedMessage(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace fsm2cpp
