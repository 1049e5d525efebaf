// The words C++ keeps to itself, shared by fsmcheck's checks and the language server's rename,
// so that the server refuses exactly the names that fsmcheck reports.
#pragma once

#include <string_view>
#include <vector>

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

// The macros that g++ and clang++ predefine in their GNU dialects (the default -std=gnu++17)
// and not in strict C++, under a name that C++ leaves to programs: for each, where it is
// defined, as "on Linux"; empty for any other name. The names spelt with a leading "__" or "_"
// and a capital, which C++ reserves, are not among them.
std::string_view gnuPredefinedMacroTarget(std::string_view name);

// Those macros' names, in a fixed order.
std::vector<std::string_view> gnuPredefinedMacros();

} // namespace fsm2cpp
