// A unified diff of two texts, as patch applies it: line by line, three lines of context.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

// A run of lines that differs: oldCount lines from oldFirst of the text before (0-based; a line
// is its text through its line feed) become newCount lines from newFirst of the text after.
struct LineChange {
    std::size_t oldFirst;
    std::size_t oldCount;
    std::size_t newFirst;
    std::size_t newCount;
};

// The runs of lines that differ, in order: the fewest lines changed, as a minimal edit of a
// document wants them (a replacement of a long stretch when the texts differ in very many).
std::vector<LineChange> changedLines(std::string_view before, std::string_view after);

// The diff that turns before into after, headed "--- oldName" and "+++ newName" (a name with a
// blank followed by a tab, as patch needs it); empty when the texts are equal. A last line without
// a line feed is marked as diff marks it.
std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view oldName,
                        std::string_view newName);

} // namespace fsm2cpp
