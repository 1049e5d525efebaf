/*
 * Decides whether a text can serve as a name. whyNotAName runs its tests in a fixed order, from
 * the shape of the text to the reserved words, and returns the message of the first that fails, or
 * an empty string when the text passes.
 */
#include "server/names.h"

#include "language/token.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The keywords of C++17 and the alternative spellings of its operators.
constexpr const char* cppKeywords[] = {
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

// Plain range checks keep the locale out: a byte of an accented UTF-8 letter is no letter here.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithVersionKeyword(std::string_view text) {
    return std::any_of(std::begin(versionKeywords), std::end(versionKeywords),
                       [&](const char* keyword) {
                           std::size_t length = std::strlen(keyword);
                           // Only the prefix counts: after a keyword of 7 characters whatever
                           // follows is ignored, while a text of 6 cannot match it.
                           return text.size() >= length && text.substr(0, length) == keyword;
                       });
}

} // namespace

std::string whyNotAName(std::string_view text) {
    // Must come first, as text[0] below may not be read in an empty text.
    if (text.empty())
        return "a name cannot be empty";
    // Stricter than the loop below: _x and 1x stop here, while x_1 passes both.
    if (!isLetter(text[0]))
        return "a name must start with a letter";
    for (char c : text)
        if (!isLetter(c) && !isDigit(c) && c != '_')
            return "a name holds only letters, digits and underscores";
    for (const KeywordSpelling& keyword : keywordSpellings)
        if (text == keyword.text)
            return "'" + std::string(text) + "' is a keyword of the description";
    if (startsWithVersionKeyword(text))
        return "a name starting with 'Version' would begin a version line";
    // Whole words in exact case are compared, so class is refused here, but Class and classes are
    // not.
    for (const char* keyword : cppKeywords)
        if (text == keyword)
            return "'" + std::string(text) + "' is a C++ keyword";
    return {};
}
