/*
 * Answers whether a word is taken in C++ or by a compiler, by searching constant tables. The match
 * is exact and case-sensitive, so "Class" is free while "class" is not. The tables share no word,
 * so a name gets an answer from at most one of the three lookups, and a caller that wants a name
 * free everywhere has to ask all three. The views returned refer to string literals and stay valid
 * for the whole run.
 */
#include "check/cxx_names.h"

#include <algorithm>
#include <iterator>

namespace fsm2cpp {

namespace {

// Searched from front to back, so the order carries no meaning and a new word may go anywhere.
// "override" and "final" are absent because C++ gives them meaning only in certain positions and
// lets them name things elsewhere.
constexpr std::string_view cxxKeywords[] = {
    "alignas",      "alignof",
    "and",          "and_eq",
    "asm",          "auto",
    "bitand",       "bitor",
    "bool",         "break",
    "case",         "catch",
    "char",         "char16_t",
    "char32_t",     "class",
    "compl",        "const",
    "constexpr",    "const_cast",
    "continue",     "decltype",
    "default",      "delete",
    "do",           "double",
    "dynamic_cast", "else",
    "enum",         "explicit",
    "export",       "extern",
    "false",        "float",
    "for",          "friend",
    "goto",         "if",
    "inline",       "int",
    "long",         "mutable",
    "namespace",    "new",
    "noexcept",     "not",
    "not_eq",       "nullptr",
    "operator",     "or",
    "or_eq",        "private",
    "protected",    "public",
    "register",     "reinterpret_cast",
    "return",       "short",
    "signed",       "sizeof",
    "static",       "static_assert",
    "static_cast",  "struct",
    "switch",       "template",
    "this",         "thread_local",
    "throw",        "true",
    "try",          "typedef",
    "typeid",       "typename",
    "union",        "unsigned",
    "using",        "virtual",
    "void",         "volatile",
    "wchar_t",      "while",
    "xor",          "xor_eq",
};

constexpr std::string_view cxx20Keywords[] = {
    "char8_t", "co_await", "co_return", "co_yield", "concept", "consteval", "constinit", "requires",
};

struct PredefinedMacro {
    std::string_view name;
    // A phrase to be set into a sentence. It must not be empty, since an empty result means that
    // the name is no such macro.
    std::string_view target;
};

// Read off the compilers: the names in `-dM -E` under -std=gnu++17 and not under -std=c++17, on
// each target that g++ and clang++ build for (a test holds the list to them).
constexpr PredefinedMacro gnuMacros[] = {
    {"unix", "on Unix-like systems"},
    {"linux", "on Linux"},
    {"i386", "on 32-bit x86"},
    {"mips", "on MIPS"},
    {"MIPSEB", "on MIPS"},
    {"MIPSEL", "on MIPS"},
    {"sparc", "on SPARC"},
    {"sun", "on Solaris"},
    {"WIN32", "on Windows"},
    {"WIN64", "on 64-bit Windows"},
    {"WINNT", "on Windows"},
};

} // namespace

std::string_view gnuPredefinedMacroTarget(std::string_view name) {
    for (const PredefinedMacro& macro : gnuMacros)
        if (macro.name == name)
            return macro.target;
    return {};
}

std::vector<std::string_view> gnuPredefinedMacros() {
    std::vector<std::string_view> names;
    for (const PredefinedMacro& macro : gnuMacros)
        names.push_back(macro.name);
    return names;
}

// Says nothing about C++17's own keywords: "concept" gives "C++20" and "typeof" gives "GNU C++",
// but "class" gives an empty view, so isCxxKeyword has to be asked as well.
std::string_view laterKeywordDialect(std::string_view name) {
    if (std::find(std::begin(cxx20Keywords), std::end(cxx20Keywords), name) !=
        std::end(cxx20Keywords))
        return "C++20";
    if (name == "typeof")
        return "GNU C++";
    return {};
}

bool isCxxKeyword(std::string_view name) {
    return std::find(std::begin(cxxKeywords), std::end(cxxKeywords), name) != std::end(cxxKeywords);
}

} // namespace fsm2cpp
