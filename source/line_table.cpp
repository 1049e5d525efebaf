#include "source/line_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace fsm2cpp {

namespace {

bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// UTF-16 code units of the character that starts with this byte: two for the four-byte forms
// beyond the basic plane, one for any other start byte (a stray byte counts as one character).
int utf16UnitsOf(unsigned char leadByte) {
    return leadByte >= 0xF0 ? 2 : 1;
}

int clampToInt(std::size_t value) {
    return value > std::size_t(INT_MAX) ? INT_MAX : int(value);
}

} // namespace

LineTable::LineTable(std::string_view text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
    protocolLineStarts_.push_back(0);
    frontEndLineStarts_.push_back(0);
    for (std::size_t at = 0; at < text.size(); ++at) {
        char byte = text[at];
        if (byte == '\n') {
            protocolLineStarts_.push_back(at + 1);
            frontEndLineStarts_.push_back(at + 1);
        } else if (byte == '\r') {
            bool beforeLineFeed = at + 1 < text.size() && text[at + 1] == '\n';
            if (!beforeLineFeed)
                protocolLineStarts_.push_back(at + 1);
        }
    }
    if (encoding == PositionEncoding::UTF16) {
        std::size_t units = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (at % checkpointSpacing == 0)
                utf16Checkpoints_.push_back(units);
            auto byte = static_cast<unsigned char>(text[at]);
            if (!isContinuationByte(byte))
                units += std::size_t(utf16UnitsOf(byte));
        }
        if (text.size() % checkpointSpacing == 0)
            utf16Checkpoints_.push_back(units);
    }
}

std::size_t LineTable::utf16UnitsBefore(std::size_t offset) const {
    std::size_t checkpoint = offset / checkpointSpacing;
    std::size_t units = utf16Checkpoints_[checkpoint];
    for (std::size_t at = checkpoint * checkpointSpacing; at < offset; ++at) {
        auto byte = static_cast<unsigned char>(text_[at]);
        if (!isContinuationByte(byte))
            units += std::size_t(utf16UnitsOf(byte));
    }
    return units;
}

std::size_t LineTable::frontEndOffset(int line, int column) const {
    if (line < 1)
        return 0;
    if (std::size_t(line) > frontEndLineStarts_.size())
        return text_.size();
    std::size_t offset = frontEndLineStarts_[line - 1] + std::size_t(std::max(column, 1) - 1);
    return std::min(offset, text_.size());
}

std::size_t LineTable::beginOf(const SourcePlace& place) const {
    return frontEndOffset(place.line, place.firstColumn);
}

std::size_t LineTable::endOf(const SourcePlace& place) const {
    return std::max(beginOf(place), frontEndOffset(place.line, place.lastColumn + 1));
}

std::size_t LineTable::protocolLineEnd(std::size_t line) const {
    if (line + 1 >= protocolLineStarts_.size())
        return text_.size();
    std::size_t end = protocolLineStarts_[line + 1] - 1; // the LF or the lone CR
    if (text_[end] == '\n' && end > protocolLineStarts_[line] && text_[end - 1] == '\r')
        --end;
    return end;
}

ProtocolPosition LineTable::positionOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    auto after = std::upper_bound(protocolLineStarts_.begin(), protocolLineStarts_.end(), offset);
    std::size_t line = std::size_t(after - protocolLineStarts_.begin()) - 1;
    std::size_t start = protocolLineStarts_[line];
    offset = std::min(offset, protocolLineEnd(line));
    if (encoding_ == PositionEncoding::UTF8)
        return {clampToInt(line), clampToInt(offset - start)};
    return {clampToInt(line), clampToInt(utf16UnitsBefore(offset) - utf16UnitsBefore(start))};
}

ProtocolRange LineTable::rangeOf(std::size_t begin, std::size_t end) const {
    return {positionOf(begin), positionOf(std::max(begin, end))};
}

ProtocolRange LineTable::rangeOf(const SourcePlace& place) const {
    return rangeOf(beginOf(place), endOf(place));
}

std::size_t LineTable::offsetOf(const ProtocolPosition& position) const {
    if (position.line < 0)
        return 0;
    if (std::size_t(position.line) >= protocolLineStarts_.size())
        return text_.size();
    std::size_t line = std::size_t(position.line);
    std::size_t at = protocolLineStarts_[line];
    std::size_t end = protocolLineEnd(line);
    long wanted = std::max(position.character, 0);
    if (encoding_ == PositionEncoding::UTF8) {
        at = std::min(end, at + std::size_t(wanted));
        while (at > protocolLineStarts_[line] && at < end &&
               isContinuationByte(static_cast<unsigned char>(text_[at])))
            --at;
        return at;
    }
    long units = 0;
    while (at < end) {
        int width = utf16UnitsOf(static_cast<unsigned char>(text_[at]));
        if (units + width > wanted)
            break;
        units += width;
        ++at;
        while (at < end && isContinuationByte(static_cast<unsigned char>(text_[at])))
            ++at;
    }
    return at;
}

bool LineTable::contains(const ProtocolPosition& position) const {
    if (position.line < 0 || position.character < 0 ||
        std::size_t(position.line) >= protocolLineStarts_.size())
        return false;
    return positionOf(protocolLineEnd(std::size_t(position.line))).character >= position.character;
}

} // namespace fsm2cpp
