// The lines of a description as the scanner saw it, found by number.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace fsm2cpp {

class SourceLines {
  public:
    explicit SourceLines(std::string_view text);

    // The same lines in a copy of the text, which has moved.
    void rebase(std::string_view sameText) { text_ = sameText; }
    // The offset of the line's first byte; the text's size for a line past the last.
    std::size_t startOf(int number) const {
        return number >= 1 && number <= count() ? starts_[static_cast<std::size_t>(number - 1)]
                                                : text_.size();
    }

    int count() const { return static_cast<int>(starts_.size()); }
    // The number of the line that holds the byte at the offset (the last line for an offset at
    // or past the end).
    int lineHolding(std::size_t offset) const;
    // The line's bytes without its line feed; empty for a line that does not exist.
    std::string_view line(int number) const;
    // The column of the line's first byte that is neither a blank nor a line end, or 1.
    int firstNonBlankColumn(int number) const;

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

} // namespace fsm2cpp
