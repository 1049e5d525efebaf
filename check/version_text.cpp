// The version text as the generated string literal holds it: what breaks the literal, and the
// escapes that the compiler only warns of.
#include "check/checks.h"

#include <string>

namespace fsm2cpp {

namespace {

using VersionFindings = CheckFindings<Check::VERSION_TEXT>;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

SourcePlace columnsOf(const SourcePlace& line, std::size_t from, std::size_t to) {
    return {line.line, line.firstColumn + static_cast<int>(from),
            line.firstColumn + static_cast<int>(to) - 1};
}

// Scans one escape sequence that starts at the backslash at `at`; returns its end, or npos
// after reporting an error.
std::size_t scanEscape(std::string_view text, std::size_t at, const SourcePlace& place,
                       VersionFindings& findings) {
    std::size_t next = at + 1;
    if (next >= text.size()) {
        findings.add<Code::BAD_VERSION_TEXT>(
            columnsOf(place, at, at + 1),
            "the version text ends in a backslash, which escapes the closing quote of "
            "the generated string; remove it or write two");
        return std::string_view::npos;
    }
    char kind = text[next];
    if (std::string_view("'\"?\\abfnrtv").find(kind) != std::string_view::npos)
        return next + 1;
    if (isOctalDigit(kind)) {
        std::size_t end = next;
        unsigned value = 0;
        while (end < text.size() && end < next + 3 && isOctalDigit(text[end]))
            value = value * 8 + static_cast<unsigned>(text[end++] - '0');
        if (value > 0xff)
            findings.add<Code::VERSION_ESCAPE>(
                columnsOf(place, at, end),
                "the octal escape in the version text is out of range for a char; the "
                "compiler warns and keeps only its low byte");
        return end;
    }
    if (kind == 'x') {
        std::size_t end = next + 1;
        unsigned long value = 0;
        bool tooLarge = false;
        while (end < text.size() && isHexDigit(text[end])) {
            char digit = text[end++];
            unsigned d = digit <= '9' ? unsigned(digit - '0') : unsigned((digit | 0x20) - 'a' + 10);
            value = value * 16 + d;
            tooLarge = tooLarge || value > 0xff;
        }
        if (end == next + 1) {
            findings.add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, at, end),
                "'\\x' in the version text has no hex digits after it, which breaks "
                "the generated string; write '\\\\x' for a backslash and an x");
            return std::string_view::npos;
        }
        if (tooLarge)
            findings.add<Code::VERSION_ESCAPE>(
                columnsOf(place, at, end),
                "the hex escape in the version text is out of range for a char; the "
                "compiler warns and keeps only its low byte");
        return end;
    }
    if (kind == 'u' || kind == 'U') {
        std::size_t digits = kind == 'u' ? 4 : 8;
        std::size_t end = next + 1;
        unsigned long value = 0;
        while (end < text.size() && end < next + 1 + digits && isHexDigit(text[end])) {
            char digit = text[end++];
            unsigned d = digit <= '9' ? unsigned(digit - '0') : unsigned((digit | 0x20) - 'a' + 10);
            value = value * 16 + d;
        }
        // GCC takes any value up to 0x7fffffff but the surrogates.
        if (end != next + 1 + digits || (value >= 0xd800 && value <= 0xdfff) ||
            value > 0x7fffffff) {
            findings.add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, at, end),
                "the universal character name in the version text is incomplete or "
                "names no valid character, which breaks the generated string");
            return std::string_view::npos;
        }
        return end;
    }
    findings.add<Code::VERSION_ESCAPE>(
        columnsOf(place, at, next + 1),
        "'\\" + std::string(1, kind) +
            "' is no C++ escape sequence; the compiler warns and keeps the character "
            "alone: write '\\\\' for a backslash");
    return next + 1;
}

// After a literal's closing quote: blanks and block comments, which may stand between two
// literals that the compiler joins. Returns where the next token starts.
std::size_t skipBetweenLiterals(std::string_view text, std::size_t at) {
    for (;;) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\f' || text[at] == '\v'))
            ++at;
        if (text.substr(at, 2) != "/*")
            return at;
        std::size_t end = text.find("*/", at + 2);
        if (end == std::string_view::npos)
            return at;
        at = end + 2;
    }
}

// A raw literal's text after its R": the delimiter, "(", then anything up to ")delimiter\"".
// Returns the offset after that closing quote, or npos when the text holds none.
std::size_t rawLiteralEnd(std::string_view text, std::size_t at) {
    std::size_t open = text.find('(', at);
    if (open == std::string_view::npos || open - at > 16)
        return std::string_view::npos;
    std::string_view delimiter = text.substr(at, open - at);
    if (delimiter.find_first_of(" )\\\t\v\f") != std::string_view::npos)
        return std::string_view::npos;
    std::string closing = ")" + std::string(delimiter) + "\"";
    std::size_t close = text.find(closing, open + 1);
    return close == std::string_view::npos ? close : close + closing.size();
}

// After the quote at `at` that closes a literal: the compiler joins the literals that follow,
// "a" "b", "a" u8"b" and "a" R"(b)"; the generated closing quote ends the text. Returns the
// offset inside the next ordinary literal, the text's size when a raw literal took the closing
// quote, or npos after reporting an error.
std::size_t nextLiteral(std::string_view text, std::size_t at, const SourcePlace& place,
                        VersionFindings& findings) {
    std::size_t quote = at;
    for (;;) {
        std::size_t next = skipBetweenLiterals(text, at + 1);
        if (text.substr(next, 2) == "u8")
            next += 2;
        if (next < text.size() && text[next] == '"')
            return next + 1;
        if (text.substr(next, 2) != "R\"") {
            findings.add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, quote, quote + 1),
                "the double quote in the version text ends the generated string "
                "early; write '\\\"' for a quote");
            return std::string_view::npos;
        }
        // The raw literal may end with the generated closing quote.
        std::string withQuote = std::string(text) + "\"";
        std::size_t end = rawLiteralEnd(withQuote, next + 2);
        if (end == std::string_view::npos) {
            findings.add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, next, next + 2),
                "the raw string in the version text does not end in the text, so the "
                "generated string runs on; close it");
            return std::string_view::npos;
        }
        if (end == withQuote.size())
            return text.size();
        at = end - 1; // the raw literal's own closing quote
        quote = at;
    }
}

// The generated line is: static char _versID[] = "TEXT"; so the text must read as the inside
// of string literals: a quote may only close one literal that another opens at once.
void checkLiteralText(std::string_view text, const SourcePlace& place, VersionFindings& findings) {
    std::size_t at = 0;
    while (at < text.size()) {
        char c = text[at];
        if (c == '\\') {
            at = scanEscape(text, at, place, findings);
            if (at == std::string_view::npos)
                return;
            continue;
        }
        if (c == '\r') {
            findings.add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, at, at + 1),
                "the version text holds a carriage return, which ends the line of the "
                "generated string before its closing quote; remove it");
            return;
        }
        if (c == '"') {
            at = nextLiteral(text, at, place, findings);
            if (at == std::string_view::npos)
                return;
            continue;
        }
        ++at;
    }
}

} // namespace

// The last version line is the one the generated code holds.
void checkVersionText(CheckContext& context, FindingList& list) {
    const HeaderItem* version = nullptr;
    for (const HeaderItem& item : context.model.headerItems)
        if (item.kind == HeaderItem::VERSION)
            version = &item;
    if (version == nullptr)
        return;
    VersionFindings findings(list);
    checkLiteralText(context.model.versionText, version->keywordPlace, findings);
}

} // namespace fsm2cpp
