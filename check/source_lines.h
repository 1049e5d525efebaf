// The lines of a description as the scanner saw it, found by number.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class SourceLines {
  public:
    explicit SourceLines(std::string_view text);

    int count() const { return static_cast<int>(starts_.size()); }
    // The line's bytes without its line feed; empty for a line that does not exist.
    std::string_view line(int number) const;
    // The column of the line's first byte that is neither a blank nor a line end, or 1.
    int firstNonBlankColumn(int number) const;

  private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};
