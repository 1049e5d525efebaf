/*
 * Tests a proposed name against one rule after another and returns the message for the first rule
 * it breaks, so the order of the checks decides what the user reads.
 */
#include "editor/names.h"

#include "check/cxx_names.h"
#include "language/token.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fsm2cpp {

namespace {

// Plain ASCII ranges keep the answer independent of the locale; a byte of a UTF-8 letter such as é
// fails both this and isDigit.
bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool startsWithVersionKeyword(std::string_view text) {
    return std::any_of(std::begin(versionKeywords), std::end(versionKeywords),
                       [&](const char* keyword) {
                           // The comparison is case-sensitive and looks only at the front of the
                           // text.
                           std::size_t length = std::strlen(keyword);
                           return text.size() >= length && text.substr(0, length) == keyword;
                       });
}

} // namespace

std::string whyNotAName(std::string_view text) {
    if (text.empty())
        return "a name cannot be empty";
    // The empty text has already returned, so text[0] exists.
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
    if (isCxxKeyword(text))
        return "'" + std::string(text) + "' is a C++ keyword";
    return {};
}

} // namespace fsm2cpp
