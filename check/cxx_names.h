// The words C++ keeps to itself, shared by fsmcheck's checks and the language server's rename,
// so that the server refuses exactly the names that fsmcheck reports.
#pragma once

#include <string_view>

namespace fsm2cpp {

// A keyword or an alternative token of C++17, the language of the generated code: none of
// them can name a class or a member. Words that only later standards or GNU C++ reserve
// (concept, co_await, typeof, ...) compile under -std=c++17 and are not among them.
bool isCxxKeyword(std::string_view name);

// Where a word that C++17 leaves free is a keyword: "C++20" for the keywords that C++20 adds
// (concept, co_await, ...), "GNU C++" for typeof, which g++ reserves in its default
// -std=gnu++17; empty for any other word. The module words import and module are not among
// them: they are special only at the start of a declaration, where the generated code never
// puts a name.
std::string_view laterKeywordDialect(std::string_view name);

} // namespace fsm2cpp
