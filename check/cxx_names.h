// The words C++ keeps to itself, shared by fsmcheck's checks and the language server's rename,
// so that the server refuses exactly the names that fsmcheck reports.
#pragma once

#include <string_view>

namespace fsm2cpp {

// A keyword or an alternative token of C++17, the language of the generated code: none of
// them can name a class or a member. Words that only later standards or GNU C++ reserve
// (concept, co_await, typeof, ...) compile under -std=c++17 and are not among them.
bool isCxxKeyword(std::string_view name);

} // namespace fsm2cpp
