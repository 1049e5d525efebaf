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

// The line structure of one text. The text must outlive the table and stay unchanged.
class LineTable {
  public:
    LineTable(std::string_view text, PositionEncoding encoding);

    // The offset of a front-end place's first byte, and the offset just past its last byte;
    // clamped to the text, so a place at the end of the input gives the text's size.
    std::size_t beginOf(const SourcePlace& place) const;
    std::size_t endOf(const SourcePlace& place) const;

    ProtocolPosition positionOf(std::size_t offset) const;
    ProtocolRange rangeOf(std::size_t begin, std::size_t end) const;
    ProtocolRange rangeOf(const SourcePlace& place) const;

    // The offset of a protocol position: a line past the last gives the end of the text, a
    // character past its line's end gives that end, and one inside a character its start.
    std::size_t offsetOf(const ProtocolPosition& position) const;
    // Whether the position names a line of the text and a character within or at its end.
    bool contains(const ProtocolPosition& position) const;

  private:
    std::size_t frontEndOffset(int line, int column) const;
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
};

} // namespace fsm2cpp
