// The version text as the generated string literal holds it: what breaks the literal, and the
// escapes that the compiler only warns of.
#include "check/check_steps.h"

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

// A backslash before each quote of the text that none stands before.
FixIt everyQuoteEscaped(std::string_view text, const SourcePlace& place) {
    FixIt fix{"write \\\" for each quote", {}};
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            fix.edits.push_back(backslashBefore(place, at, "").edits.front());
    }
    return fix;
}

// The version text's own C++ after the quote that ends the generated string, read up to the end
// of the generated line: static char _versID[] = "TEXT"; The compiler decides whether that
// code builds; what breaks the line whatever the code means is an error here: a literal or a
// block comment that does not end, a character outside a literal that C++ has no use for,
// brackets that do not pair, a declaration that starts with what no declaration starts with,
// or a line that does not end its last declaration.
class AddedCode {
  public:
    AddedCode(std::string_view text, const SourcePlace& place, VersionFindings& findings)
        : text_(text), line_(std::string(text) + "\";"), place_(place), findings_(findings) {}

    // From the ',' or ';' after the closing quote; returns the text's size, or none after
    // reporting an error.
    std::size_t read(std::size_t quote, std::size_t first);

  private:
    enum class Kind { WORD, NUMBER, LITERAL, PUNCTUATOR };
    struct Piece {
        Kind kind;
        std::size_t from, to;
    };
    std::size_t error(std::size_t from, std::size_t to, const std::string& message) {
        std::size_t end = std::min(to, text_.size());
        std::size_t start = std::min(from, end == 0 ? 0 : end - 1);
        findings_.add<Code::BAD_VERSION_TEXT>(columnsOf(place_, start, std::max(end, start + 1)),
                                              message);
        return none;
    }
    bool lex(std::size_t from);
    std::size_t literalEnd(std::size_t at, std::size_t quote) const;
    std::size_t structure(std::size_t quote);
    std::string spelling(const Piece& piece) const {
        return line_.substr(piece.from, piece.to - piece.from);
    }

    std::string_view text_;
    std::string line_; // the text with the generated closing quote and ';'
    const SourcePlace& place_;
    VersionFindings& findings_;
    std::vector<Piece> pieces_;
    std::size_t quote_ = 0; // the quote that ends the generated string
};

// The end of the literal whose opening quote is at `quote`, or none when it does not end.
std::size_t AddedCode::literalEnd(std::size_t at, std::size_t quote) const {
    bool raw = line_[quote - 1] == 'R' && line_[quote] == '"' && quote > at;
    if (raw) {
        std::size_t open = line_.find('(', quote + 1);
        if (open == none || open - quote - 1 > 16)
            return none;
        std::string closing = ")" + line_.substr(quote + 1, open - quote - 1) + "\"";
        std::size_t close = line_.find(closing, open + 1);
        return close == none ? none : close + closing.size();
    }
    char delimiter = line_[quote];
    for (std::size_t i = quote + 1; i < line_.size(); ++i) {
        if (line_[i] == '\\')
            ++i;
        else if (line_[i] == delimiter)
            return i + 1;
    }
    return none;
}

bool AddedCode::lex(std::size_t from) {
    std::size_t at = from;
    while (at < line_.size()) {
        char c = line_[at];
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            ++at;
            continue;
        }
        if (line_.compare(at, 2, "//") == 0)
            return true;
        if (line_.compare(at, 2, "/*") == 0) {
            std::size_t end = line_.find("*/", at + 2);
            if (end == none)
                return error(at, at + 2,
                             "the block comment in the version text does not end on its line, "
                             "and runs on through the generated code; close it with '*/'") != none;
            at = end + 2;
            continue;
        }
        std::size_t word = at;
        while (word < line_.size() && isIdentifierByte(line_[word]))
            ++word;
        bool digit = c >= '0' && c <= '9';
        if (word < line_.size() && (line_[word] == '"' || line_[word] == '\'') && !digit) {
            std::string_view prefix(line_.data() + at, word - at);
            if (prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" ||
                prefix == "L" || prefix == "R" || prefix == "u8R" || prefix == "uR" ||
                prefix == "UR" || prefix == "LR") {
                std::size_t end = literalEnd(at, word);
                if (end == none) {
                    if (word >= text_.size())
                        return error(quote_, text_.size(),
                                     "the version text ends the generated declaration, and the "
                                     "closing quote that fsm2cpp writes after it opens a string "
                                     "that does not end; end the text with '//' or write '\\\"' "
                                     "for a quote") != none;
                    return error(at, text_.size(),
                                 "the literal that the version text opens here does not end on "
                                 "the generated line; close it, or write '\\\"' for a quote") !=
                           none;
                }
                pieces_.push_back({Kind::LITERAL, at, end});
                at = end;
                continue;
            }
        }
        if (digit ||
            (c == '.' && at + 1 < line_.size() && line_[at + 1] >= '0' && line_[at + 1] <= '9')) {
            std::size_t end = at + 1;
            while (end < line_.size() &&
                   (isIdentifierByte(line_[end]) || line_[end] == '.' || line_[end] == '\'' ||
                    ((line_[end] == '+' || line_[end] == '-') &&
                     std::string_view("eEpP").find(line_[end - 1]) != std::string_view::npos)))
                ++end;
            pieces_.push_back({Kind::NUMBER, at, end});
            at = end;
            continue;
        }
        if (word > at) {
            pieces_.push_back({Kind::WORD, at, word});
            at = word;
            continue;
        }
        if (std::string_view("{}[]()<>;:,.?~!%^&*-+=|/").find(c) == std::string_view::npos)
            return error(at, at + 1,
                         "the version text puts " + quotedText(std::string_view(&c, 1)).text +
                             " into the generated code outside a literal, where the compiler "
                             "does not take it; write '\\\"' for the quote before it") != none;
        std::size_t length = line_.compare(at, 2, "::") == 0 ? 2 : 1;
        pieces_.push_back({Kind::PUNCTUATOR, at, at + length});
        at += length;
    }
    return true;
}

bool isStatementKeyword(std::string_view word) {
    for (std::string_view keyword :
         {"break", "case", "catch", "continue", "default", "do", "else", "for", "goto", "if",
          "return", "switch", "throw", "try", "while"})
        if (word == keyword)
            return true;
    return false;
}

std::size_t AddedCode::structure(std::size_t quote) {
    std::vector<const Piece*> open;
    bool declarationStart = false;
    for (const Piece& piece : pieces_) {
        std::string token = spelling(piece);
        if (declarationStart && open.empty()) {
            bool starts = (piece.kind == Kind::WORD && !isStatementKeyword(token)) ||
                          token == ";" || token == "::" || token == "[";
            if (!starts)
                return error(piece.from, piece.to,
                             "the version text goes on after the generated declaration with " +
                                 quotedText(token).text +
                                 ", which cannot begin a declaration outside a function; write "
                                 "'\\\"' for the quote that ends the string");
        }
        declarationStart = token == ";" && open.empty();
        if (token == "(" || token == "[" || token == "{") {
            open.push_back(&piece);
            continue;
        }
        if (token != ")" && token != "]" && token != "}")
            continue;
        char opener = token == ")" ? '(' : token == "]" ? '[' : '{';
        if (open.empty() || line_[open.back()->from] != opener)
            return error(piece.from, piece.to,
                         "the code that the version text adds has a " + quoted(token) +
                             " that closes no " + quoted(std::string(1, opener)) +
                             "; write '\\\"' for the quote that ends the string");
        open.pop_back();
    }
    if (!open.empty())
        return error(open.back()->from, open.back()->to,
                     "the code that the version text adds leaves this " +
                         quoted(spelling(*open.back())) +
                         " open at the end of the generated line; close it, or write '\\\"' "
                         "for the quote that ends the string");
    std::string last = spelling(pieces_.back());
    if (last != ";" && last != "}")
        return error(pieces_.back().from, pieces_.back().to,
                     "the code that the version text adds does not end its declaration with ';' "
                     "before the line comment; add ';'");
    // Only the ';' that ends the generated declaration, and comments: no code of its own.
    std::size_t inText = 0;
    for (const Piece& piece : pieces_)
        inText += piece.from < text_.size();
    if (inText > 1 || spelling(pieces_.front()) == ",") {
        Finding& finding = findings_.add<Code::VERSION_ADDS_CODE>(
            columnsOf(place_, quote, text_.size()),
            "the double quote ends the generated string, and the rest of the version text goes "
            "into the generated implementation file as C++ code of its own, which the compiler "
            "then builds; write '\\\"' for a quote if it is meant as text");
        finding.fixes.push_back(everyQuoteEscaped(text_, place_));
    }
    return text_.size();
}

std::size_t AddedCode::read(std::size_t quote, std::size_t first) {
    quote_ = quote;
    if (!lex(first))
        return none;
    return structure(quote);
}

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
            .fixes.push_back(everyQuoteEscaped(text_, place_));
        return none;
    }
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
        if (next < text_.size() && (text_[next] == ';' || text_[next] == ','))
            return AddedCode(text_, place_, findings_).read(quote, next);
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
