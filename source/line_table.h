// Places in a document's text, in three systems: byte offsets into the text as the client sent
// it; the front end's places (1-based lines that end at a line feed, byte columns after a
// carriage return before a line feed is dropped); and the protocol's positions (0-based lines
// that end at a line feed, a carriage return with a line feed, or a lone carriage return, and
// characters counted in UTF-8 or UTF-16 code units).
#pragma once

#include "source/diagnostic.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace fsm2cpp {

enum class PositionEncoding { UTF8, UTF16 };

struct ProtocolPosition {
    int line = 0;
    int character = 0;
};

struct ProtocolRange {
    ProtocolPosition start;
    ProtocolPosition end;
};

inline bool operator==(const ProtocolPosition& a, const ProtocolPosition& b) {
    return a.line == b.line && a.character == b.character;
}
inline bool operator!=(const ProtocolPosition& a, const ProtocolPosition& b) {
    return !(a == b);
}
inline bool operator<(const ProtocolPosition& a, const ProtocolPosition& b) {
    return a.line != b.line ? a.line < b.line : a.character < b.character;
}
inline bool operator==(const ProtocolRange& a, const ProtocolRange& b) {
    return a.start == b.start && a.end == b.end;
}

// The line structure of one text. The text must outlive the table and stay unchanged.
class LineTable {
  public:
    LineTable(std::string_view text, PositionEncoding encoding);

    // The offset of a front-end place's first byte, and the offset just past its last byte;
    // clamped to the text, so a place at the end of the input gives the text's size.
    std::size_t beginOf(const SourcePlace& place) const;
    std::size_t endOf(const SourcePlace& place) const;
    // The offset of a front-end line and column: a column past the line's bytes is its line
    // feed, and the one after that the next line's start, a carriage return before the line
    // feed skipped.
    std::size_t frontEndOffset(int line, int column) const;
    // The front end's place of the byte at the offset (an empty place before it): its line and
    // column, the line feed after a carriage return taking the carriage return's column.
    SourcePlace frontEndPlaceOf(std::size_t offset) const;

    // An offset inside a character gives the position after it; a range's begin, the one
    // before it.
    ProtocolPosition positionOf(std::size_t offset) const;
    // The same for an offset on the line given or after it, found by walking forward: for
    // offsets taken in order, each costs the lines between them.
    ProtocolPosition positionAfter(std::size_t offset, int earlierLine) const;
    ProtocolRange rangeOf(std::size_t begin, std::size_t end) const;
    ProtocolRange rangeOf(const SourcePlace& place) const;

    // The offset of a protocol position: a line past the last gives the end of the text, a
    // character past its line's end gives that end, and one inside a character its start.
    std::size_t offsetOf(const ProtocolPosition& position) const;
    // Whether the position names a line of the text; a character past the line's end stands
    // for its end.
    bool hasLine(const ProtocolPosition& position) const;

    // The code units of the table's encoding in the text before the offset: its bytes in UTF-8,
    // its UTF-16 code units in UTF-16 (a character the offset falls inside counted whole). An
    // offset past the end counts the whole text. Editors that address a text by one number
    // from its start, as the playground's does, take this.
    std::size_t unitsBefore(std::size_t offset) const;

    std::size_t textSize() const { return text_.size(); }
    PositionEncoding encoding() const { return encoding_; }
    int lineCount() const { return int(protocolLineStarts_.size()); }
    // The offsets where the protocol's lines start, the first at 0.
    const std::vector<std::size_t>& lineStarts() const { return protocolLineStarts_; }

    // The offset in a line's text (without its line break) of the character-th code unit of
    // the encoding: its end when the line is shorter, the start of a character the count
    // falls inside.
    static std::size_t offsetInLine(std::string_view line, long character,
                                    PositionEncoding encoding);

  private:
    void findLineStarts();
    void countUtf16Checkpoints();
    std::size_t frontEndLineEnd(std::size_t line) const; // the offset of its line feed
    ProtocolPosition positionOnLine(std::size_t offset, std::size_t line) const;
    // The offset itself, or the start of the character it falls inside.
    std::size_t characterStart(std::size_t offset) const;
    std::size_t protocolLineEnd(std::size_t line) const; // the offset of its line break
    // The UTF-16 code units of the text before the offset.
    std::size_t utf16UnitsBefore(std::size_t offset) const;

    std::string_view text_;
    PositionEncoding encoding_;
    std::vector<std::size_t> protocolLineStarts_;
    std::vector<std::size_t> frontEndLineStarts_;
    // For UTF-16, the code units before every checkpointSpacing-th byte, so that a position's
    // character costs a few bytes counted however long its line: the diagnostics of a long
    // line would otherwise count the line once for each of them.
    static constexpr std::size_t checkpointSpacing = 64;
    std::vector<std::size_t> utf16Checkpoints_;
    bool asciiOnly_ = true; // then a character is a byte and a code unit, and no checkpoints
};

} // namespace fsm2cpp
