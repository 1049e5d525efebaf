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

// The fix that writes a backslash before the byte at the offset, escaping it.
FixIt backslashBefore(const SourcePlace& line, std::size_t at, const char* title) {
    int column = line.firstColumn + static_cast<int>(at);
    return {title, {{line.line, column, line.line, column, "\\"}}};
}

// Scans one escape sequence that starts at the backslash at `at`; returns its end, or npos
// after reporting an error.
std::size_t scanEscape(std::string_view text, std::size_t at, const SourcePlace& place,
                       VersionFindings& findings) {
    std::size_t next = at + 1;
    if (next >= text.size()) {
        findings
            .add<Code::BAD_VERSION_TEXT>(
                columnsOf(place, at, at + 1),
                "the version text ends in a backslash, which escapes the closing quote of "
                "the generated string; remove it or write two")
            .fixes.push_back(backslashBefore(place, at, "write two backslashes"));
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
    findings
        .add<Code::VERSION_ESCAPE>(columnsOf(place, at, next + 1),
                                   "'\\" + std::string(1, kind) +
                                       "' is no C++ escape sequence; the compiler warns and "
                                       "keeps the character alone: write '\\\\' for a "
                                       "backslash")
        .fixes.push_back(backslashBefore(place, at, "write two backslashes"));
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

// A byte that may go on an identifier, and so a user-defined literal's suffix: g++ takes "$"
// and the bytes of UTF-8 characters too.
bool isIdentifierByte(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || byte >= 0x80;
}

// A character that a raw literal's delimiter may hold: the basic source characters but the
// blanks, the parentheses and the backslash.
bool isDelimiterCharacter(char c) {
    unsigned char byte = static_cast<unsigned char>(c);
    return byte > ' ' && byte < 0x7f && c != '(' && c != ')' && c != '\\' && c != '$' && c != '@' &&
           c != '`';
}

constexpr std::size_t none = std::string_view::npos;

// The literal that opens at `at`, after the closing quote of the one before, as the compiler
// joins them: "a" "b", "a" u8"b", "a" R"(b)". The line after the text is the generated closing
// quote and ";". Returns the offset inside the next ordinary literal, the text's size when the
// rest needs no check, or none after reporting an error.
class LiteralJoin {
  public:
    LiteralJoin(std::string_view text, const SourcePlace& place, VersionFindings& findings)
        : text_(text), place_(place), findings_(findings) {}

    std::size_t afterClosingQuote(std::size_t quote);

  private:
    std::size_t error(std::size_t from, std::size_t to, const std::string& message) {
        findings_.add<Code::BAD_VERSION_TEXT>(columnsOf(place_, from, to), message);
        return none;
    }
    std::size_t endsEarly(std::size_t quote) {
        findings_
            .add<Code::BAD_VERSION_TEXT>(
                columnsOf(place_, quote, quote + 1),
                "the double quote in the version text ends the generated string early; "
                "write '\\\"' for a quote")
            .fixes.push_back(everyQuoteEscaped());
        return none;
    }
    // A backslash before each quote of the text that none stands before.
    FixIt everyQuoteEscaped() const {
        FixIt fix{"write \\\" for each quote", {}};
        for (std::size_t at = 0; at < text_.size(); ++at) {
            if (text_[at] == '\\')
                ++at;
            else if (text_[at] == '"')
                fix.edits.push_back(backslashBefore(place_, at, "").edits.front());
        }
        return fix;
    }
    std::size_t afterSemicolon(std::size_t quote, std::size_t semicolon);
    std::size_t rawLiteral(std::size_t prefix, std::size_t quote);

    std::string_view text_;
    const SourcePlace& place_;
    VersionFindings& findings_;
};

std::size_t LiteralJoin::afterClosingQuote(std::size_t quote) {
    for (;;) {
        std::size_t suffix = quote + 1;
        bool startsWord = suffix < text_.size() && isIdentifierByte(text_[suffix]) &&
                          !(text_[suffix] >= '0' && text_[suffix] <= '9');
        while (startsWord && suffix < text_.size() && isIdentifierByte(text_[suffix]))
            ++suffix;
        if (suffix > quote + 1)
            return error(quote + 1, suffix,
                         "the word right after the double quote makes the generated string a "
                         "user-defined literal, which no literal operator defines; write "
                         "'\\\"' for a quote, or a blank before the next literal");
        std::size_t next = skipBetweenLiterals(text_, quote + 1);
        if (next < text_.size() && text_[next] == '"')
            return next + 1;
        if (next < text_.size() && text_[next] == ';')
            return afterSemicolon(quote, next);
        std::size_t word = next;
        while (word < text_.size() && isIdentifierByte(text_[word]))
            ++word;
        std::string_view prefix = text_.substr(next, word - next);
        if (word == next || word >= text_.size() || text_[word] != '"')
            return endsEarly(quote);
        if (prefix == "u8")
            return word + 1;
        if (prefix == "R" || prefix == "u8R") {
            std::size_t end = rawLiteral(next, word);
            if (end == none || end == text_.size())
                return end;
            quote = end;
            continue;
        }
        if (prefix == "L" || prefix == "u" || prefix == "U" || prefix == "LR" || prefix == "uR" ||
            prefix == "UR")
            return error(next, word + 1,
                         "the version text joins a literal of wide, UTF-16 or UTF-32 characters "
                         "to the generated string, which then cannot initialize its char array; "
                         "write a plain or u8 literal");
        return endsEarly(quote);
    }
}

// "...";// comments out the generated closing quote; "..."; alone leaves it to open a string.
std::size_t LiteralJoin::afterSemicolon(std::size_t quote, std::size_t semicolon) {
    std::size_t next = skipBetweenLiterals(text_, semicolon + 1);
    if (text_.substr(next, 2) == "//")
        return text_.size();
    if (next >= text_.size())
        return error(quote, semicolon + 1,
                     "the version text ends the generated declaration, and the closing quote "
                     "that fsm2cpp writes after it opens a string that does not end; end the "
                     "text with '//' or write '\\\"' for a quote");
    return error(quote, semicolon + 1,
                 "the version text ends the generated declaration and goes on with other code; "
                 "write '\\\"' for a quote");
}

// A raw literal from its prefix: R", the delimiter, "(", then anything up to ")delimiter\"",
// whose quote may be the generated closing quote. Returns the offset of its closing quote, the
// text's size when that is the generated one, or none after reporting an error.
std::size_t LiteralJoin::rawLiteral(std::size_t prefix, std::size_t quote) {
    std::size_t open = text_.find('(', quote + 1);
    std::string_view delimiter =
        open == none ? std::string_view() : text_.substr(quote + 1, open - quote - 1);
    if (open != none && delimiter.size() <= 16)
        for (char c : delimiter)
            if (!isDelimiterCharacter(c))
                return error(prefix, open + 1,
                             "the raw string's delimiter in the version text holds a character "
                             "that the compiler does not take there; use letters, digits and "
                             "punctuation other than '$', '@' and '`'");
    if (open != none && delimiter.size() <= 16) {
        std::string closing = ")" + std::string(delimiter) + "\"";
        std::string withQuote = std::string(text_) + "\"";
        std::size_t close = withQuote.find(closing, open + 1);
        if (close != none) {
            std::size_t end = close + closing.size() - 1;
            return end == text_.size() ? text_.size() : end;
        }
    }
    return error(prefix, quote + 1,
                 "the raw string in the version text does not end in the text, so the "
                 "generated string runs on; close it");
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
            at = LiteralJoin(text, place, findings).afterClosingQuote(at);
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
