/*
 * Records where each line of a text starts in one forward scan, then answers lookups by line
 * number, counted from 1, or by byte offset.
 */
#include "source/source_lines.h"

#include <algorithm>
#include <cstring>

namespace fsm2cpp {

SourceLines::SourceLines(std::string_view text) : text_(text) {
    starts_.push_back(0);
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* at = begin; at < end;) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        if (found == nullptr)
            break;
        at = static_cast<const char*>(found) + 1;
        starts_.push_back(static_cast<std::size_t>(at - begin));
    }
}

// The number of starts at or before the offset is already the line's number: "a\nb" has starts 0
// and 2, so offset 1 gives 1 and offset 2 gives 2.
int SourceLines::lineHolding(std::size_t offset) const {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return static_cast<int>(after - starts_.begin());
}

std::string_view SourceLines::line(int number) const {
    if (number < 1 || number > count())
        return {};
    std::size_t start = starts_[static_cast<std::size_t>(number - 1)];
    // One byte before the next start is this line's feed; the last line has none.
    std::size_t end =
        number < count() ? starts_[static_cast<std::size_t>(number)] - 1 : text_.size();
    return text_.substr(start, end - start);
}

int SourceLines::firstNonBlankColumn(int number) const {
    std::string_view text = line(number);
    std::size_t at = text.find_first_not_of(" \t");
    return at == std::string_view::npos ? 1 : static_cast<int>(at) + 1;
}

} // namespace fsm2cpp
