// A unified diff of two texts, as patch applies it: line by line, three lines of context.
#pragma once

#include <string>
#include <string_view>

namespace fsm2cpp {

// The diff that turns before into after, headed "--- oldName" and "+++ newName"; empty when
// the texts are equal. A last line without a line feed is marked as diff marks it.
std::string unifiedDiff(std::string_view before, std::string_view after, std::string_view oldName,
                        std::string_view newName);

} // namespace fsm2cpp
