/*
 * Builds two ascending tables of line starts over a borrowed text, one for each way of breaking
 * lines, and answers conversions from them. The constructor does all the building; the lookups are
 * const. They clamp an offset to the text, find its line by binary search or by walking forward,
 * then measure from that line's start. Only the last step depends on the encoding: UTF-8 subtracts
 * offsets, while UTF-16 subtracts running counts of code units, kept at intervals for text that is
 * not pure ASCII.
 */
#include "source/line_table.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace fsm2cpp {

namespace {

// UTF-8 marks every byte after a character's first with the top bits 10: 0xA9 masks to 0x80 and is
// one, 0xC3 masks to 0xC0 and is not.
bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// UTF-16 code units of the character that starts with this byte: two for the four-byte forms
// beyond the basic plane, one for any other start byte (a stray byte counts as one character).
int utf16UnitsOf(unsigned char leadByte) {
    return leadByte >= 0xF0 ? 2 : 1;
}

// Saturates instead of wrapping, so a huge offset never turns into a negative line or column.
int clampToInt(std::size_t value) {
    return value > std::size_t(INT_MAX) ? INT_MAX : int(value);
}

// Gathers all bits and tests once at the end, so the loop has no branch on the data. An empty text
// counts as ASCII.
bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (char byte : text)
        any |= static_cast<unsigned char>(byte);
    return any < 0x80;
}

} // namespace

LineTable::LineTable(std::string_view text, PositionEncoding encoding)
    : text_(text), encoding_(encoding) {
    findLineStarts();
    asciiOnly_ = isAscii(text);
    // For UTF-8 the checkpoints stay empty even when the text is not ASCII, so utf16UnitsBefore
    // may be called only after a check that the encoding is UTF-16.
    if (encoding == PositionEncoding::UTF16 && !asciiOnly_)
        countUtf16Checkpoints();
}

// Both tables begin with 0, so an empty text still has one line, and a text that ends in a line
// break has an empty last line. For "a\r\nb\rc" the front end's starts are 0 and 3, the protocol's
// 0, 3 and 5.
void LineTable::findLineStarts() {
    const char* data = text_.data();
    const char* end = data + text_.size();
    frontEndLineStarts_.push_back(0);
    for (const char* at = data; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at)));
        if (at == nullptr)
            break;
        frontEndLineStarts_.push_back(std::size_t(at - data) + 1);
    }
    // Without a carriage return both systems break lines at the same bytes, so the slower scan
    // below is skipped.
    if (text_.find('\r') == std::string_view::npos) {
        protocolLineStarts_ = frontEndLineStarts_;
        return;
    }
    protocolLineStarts_.push_back(0);
    for (std::size_t at = 0; at < text_.size(); ++at) {
        char byte = text_[at];
        // In a CR LF pair only the line feed counts, which makes one break of two bytes. A
        // carriage return at the very end is a lone one, tested first so that no byte past the
        // text is read.
        bool lineBreak =
            byte == '\n' || (byte == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n'));
        if (lineBreak)
            protocolLineStarts_.push_back(at + 1);
    }
}

void LineTable::countUtf16Checkpoints() {
    std::size_t units = 0;
    for (std::size_t chunk = 0; chunk < text_.size(); chunk += checkpointSpacing) {
        utf16Checkpoints_.push_back(units);
        std::size_t end = std::min(text_.size(), chunk + checkpointSpacing);
        for (std::size_t at = chunk; at < end; ++at) {
            auto byte = static_cast<unsigned char>(text_[at]);
            // Adds what utf16UnitsOf would, without a branch: a four-byte character gives 2 + 0 +
            // 0 + 0, a two-byte one 1 + 0.
            units += std::size_t(!isContinuationByte(byte)) + std::size_t(byte >= 0xF0);
        }
    }
    // The offset just past the end needs an entry too: for 128 bytes the loop stores entries 0 and
    // 1, but offset 128 looks up entry 2.
    if (text_.size() % checkpointSpacing == 0)
        utf16Checkpoints_.push_back(units);
}

// The offset must not exceed the text's size. At most 63 bytes are counted: offset 130 starts from
// checkpoint 2, at byte 128, and reads two.
std::size_t LineTable::utf16UnitsBefore(std::size_t offset) const {
    if (asciiOnly_)
        return offset;
    std::size_t checkpoint = offset / checkpointSpacing;
    std::size_t units = utf16Checkpoints_[checkpoint];
    for (std::size_t at = checkpoint * checkpointSpacing; at < offset; ++at) {
        auto byte = static_cast<unsigned char>(text_[at]);
        if (!isContinuationByte(byte))
            units += std::size_t(utf16UnitsOf(byte));
    }
    return units;
}

std::size_t LineTable::unitsBefore(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    return encoding_ == PositionEncoding::UTF8 ? offset : utf16UnitsBefore(offset);
}

std::size_t LineTable::frontEndOffset(int line, int column) const {
    if (line < 1)
        return 0;
    if (std::size_t(line) > frontEndLineStarts_.size())
        return text_.size();
    std::size_t start = frontEndLineStarts_[std::size_t(line) - 1];
    std::size_t offset = start + std::size_t(std::max(column, 1) - 1);
    // Past the line's bytes and its carriage return, which the front end never saw, the column
    // of the line feed is the carriage return's; the one after it is the next line's start.
    std::size_t lineFeed = frontEndLineEnd(std::size_t(line) - 1);
    if (lineFeed < text_.size() && lineFeed > start && text_[lineFeed - 1] == '\r' &&
        offset >= lineFeed)
        ++offset;
    return std::min(offset, text_.size());
}

// Takes an index from 0, not the front end's line number from 1.
std::size_t LineTable::frontEndLineEnd(std::size_t line) const {
    return line + 1 < frontEndLineStarts_.size() ? frontEndLineStarts_[line + 1] - 1 : text_.size();
}

SourcePlace LineTable::frontEndPlaceOf(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    // Finds the first start beyond the offset; the line before it holds the offset. As the first
    // start is 0, there is always one before. protocolLineStarts_ is searched the same way in
    // positionOf.
    auto after = std::upper_bound(frontEndLineStarts_.begin(), frontEndLineStarts_.end(), offset);
    std::size_t line = std::size_t(after - frontEndLineStarts_.begin()) - 1;
    std::size_t start = frontEndLineStarts_[line];
    std::size_t column = offset - start + 1;
    std::size_t lineFeed = frontEndLineEnd(line);
    if (lineFeed < text_.size() && lineFeed > start && text_[lineFeed - 1] == '\r' &&
        offset == lineFeed)
        --column;
    // The last column is one less than the first, which is how an empty place is written; beginOf
    // and endOf then give the same offset.
    return {clampToInt(line + 1), clampToInt(column), clampToInt(column) - 1};
}

std::size_t LineTable::beginOf(const SourcePlace& place) const {
    return frontEndOffset(place.line, place.firstColumn);
}

// The last column is inclusive, so the end is where the next column begins. The maximum keeps the
// end of an empty or reversed place from falling before its begin.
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
    return positionOnLine(offset, std::size_t(after - protocolLineStarts_.begin()) - 1);
}

// The line given must exist and start at or before the offset, since the walk never goes back; a
// negative one is taken as 0.
ProtocolPosition LineTable::positionAfter(std::size_t offset, int earlierLine) const {
    offset = std::min(offset, text_.size());
    std::size_t line = std::size_t(std::max(earlierLine, 0));
    while (line + 1 < protocolLineStarts_.size() && protocolLineStarts_[line + 1] <= offset)
        ++line;
    return positionOnLine(offset, line);
}

std::size_t LineTable::characterStart(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    // Three steps are enough, as a UTF-8 character has at most three continuation bytes; the limit
    // also bounds the walk through malformed text.
    for (int back = 0; back < 3 && offset > 0 && offset < text_.size() &&
                       isContinuationByte(static_cast<unsigned char>(text_[offset]));
         ++back)
        --offset;
    return offset;
}

// An offset inside a character, as a front-end place may end there, stands for the end of that
// character, so that a position always falls between two characters in either encoding.
ProtocolPosition LineTable::positionOnLine(std::size_t offset, std::size_t line) const {
    std::size_t start = protocolLineStarts_[line];
    std::size_t end = protocolLineEnd(line);
    // An offset within the line break becomes the line's end, so the line feed of a CR LF pair has
    // the position of its carriage return.
    offset = std::min(offset, end);
    for (int ahead = 0; ahead < 3 && offset > start && offset < end &&
                        isContinuationByte(static_cast<unsigned char>(text_[offset]));
         ++ahead)
        ++offset;
    if (encoding_ == PositionEncoding::UTF8)
        return {clampToInt(line), clampToInt(offset - start)};
    return {clampToInt(line), clampToInt(utf16UnitsBefore(offset) - utf16UnitsBefore(start))};
}

// The begin moves back to its character's start before positionOf could move it forward, and the
// end moves forward, so a range that cuts characters grows to cover them whole.
ProtocolRange LineTable::rangeOf(std::size_t begin, std::size_t end) const {
    return {positionOf(characterStart(begin)), positionOf(std::max(begin, end))};
}

ProtocolRange LineTable::rangeOf(const SourcePlace& place) const {
    return rangeOf(beginOf(place), endOf(place));
}

std::size_t LineTable::offsetInLine(std::string_view line, long character,
                                    PositionEncoding encoding) {
    std::size_t wanted = std::size_t(std::max(character, 0L));
    if (encoding == PositionEncoding::UTF8) {
        std::size_t at = std::min(line.size(), wanted);
        while (at > 0 && at < line.size() &&
               isContinuationByte(static_cast<unsigned char>(line[at])))
            --at;
        return at;
    }
    std::size_t at = 0;
    std::size_t units = 0;
    while (at < line.size()) {
        std::size_t width = std::size_t(utf16UnitsOf(static_cast<unsigned char>(line[at])));
        // Stops before a character that does not fit: with 1 unit wanted and a two-unit character
        // first, the result is 0.
        if (units + width > wanted)
            break;
        units += width;
        ++at;
        while (at < line.size() && isContinuationByte(static_cast<unsigned char>(line[at])))
            ++at;
    }
    return at;
}

std::size_t LineTable::offsetOf(const ProtocolPosition& position) const {
    if (position.line < 0)
        return 0;
    if (std::size_t(position.line) >= protocolLineStarts_.size())
        return text_.size();
    std::size_t line = std::size_t(position.line);
    std::size_t start = protocolLineStarts_[line];
    std::string_view text = text_.substr(start, protocolLineEnd(line) - start);
    return start + offsetInLine(text, position.character, encoding_);
}

bool LineTable::hasLine(const ProtocolPosition& position) const {
    return position.line >= 0 && std::size_t(position.line) < protocolLineStarts_.size();
}

} // namespace fsm2cpp
