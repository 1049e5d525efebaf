// A description with its test's places marked in it, as in clangd's unit tests: "^" marks a
// point and "[[" ... "]]" a range, each optionally named by "$name" just before it. The marks
// are taken out of the text; points and ranges are byte offsets into what is left, or protocol
// positions in either encoding.
//
//   Annotations source("Initial [[Clo^sed]]\n{ ... }");
//   source.text()  -> "Initial Closed\n{ ... }"
//   source.point() -> the position of "^"; source.range() that of "[[Closed]]"
#pragma once

#include "source/line_table.h"

#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class Annotations {
  public:
    struct Offsets {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    explicit Annotations(std::string_view marked);

    const std::string& text() const { return text_; }

    // The one point or range of the name ("" for the unnamed ones); throws without exactly one.
    std::size_t pointOffset(const std::string& name = "") const;
    Offsets rangeOffsets(const std::string& name = "") const;

    fsm2cpp::ProtocolPosition
    point(const std::string& name = "",
          fsm2cpp::PositionEncoding encoding = fsm2cpp::PositionEncoding::UTF16) const;
    fsm2cpp::ProtocolRange
    range(const std::string& name = "",
          fsm2cpp::PositionEncoding encoding = fsm2cpp::PositionEncoding::UTF16) const;
    // Every point or range of the name, in text order.
    std::vector<fsm2cpp::ProtocolPosition>
    points(const std::string& name = "",
           fsm2cpp::PositionEncoding encoding = fsm2cpp::PositionEncoding::UTF16) const;
    std::vector<fsm2cpp::ProtocolRange>
    ranges(const std::string& name = "",
           fsm2cpp::PositionEncoding encoding = fsm2cpp::PositionEncoding::UTF16) const;

  private:
    std::string text_;
    std::map<std::string, std::vector<std::size_t>> points_;
    std::map<std::string, std::vector<Offsets>> ranges_;
};

namespace fsm2cpp {

// For the tests' comparisons and messages.
std::ostream& operator<<(std::ostream& out, const ProtocolPosition& position);
std::ostream& operator<<(std::ostream& out, const ProtocolRange& range);

} // namespace fsm2cpp
