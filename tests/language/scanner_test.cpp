// The scanner over the text-mode input layer: token sequences, echoed bytes and line numbers for
// inputs delivered in pieces of several sizes, and the limits of the scanner's buffer.
#include "language/input.h"
#include "language/scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace fsm2cpp;

using namespace std::string_literals;

namespace {

struct Token {
    int code;
    std::string text; // the token value for WORD and VERSION_LINE, empty otherwise
    int line;         // lineNumber when nextToken returned
};

bool operator==(const Token& a, const Token& b) {
    return a.code == b.code && a.text == b.text && a.line == b.line;
}

std::string printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            shown += escape;
        }
    }
    return shown.size() > 80 ? shown.substr(0, 80) + "...(" + std::to_string(text.size()) + ")"
                             : shown;
}

std::ostream& operator<<(std::ostream& out, const Token& token) {
    out << "{" << token.code;
    if (!token.text.empty())
        out << " \"" << printable(token.text) << "\"";
    return out << " line " << token.line << "}";
}

Token word(const std::string& text, int line = 1) {
    return {WORD, text, line};
}
Token version(const std::string& text, int line) {
    return {VERSION_LINE, text, line};
}
Token code(int c, int line = 1) {
    return {c, "", line};
}
Token end(int line = 1) {
    return {END_OF_INPUT, "", line};
}

// Raw input that hands out the given pieces, one per read, then the end; counts its calls.
struct PieceReader {
    std::vector<std::string> pieces;
    std::size_t next = 0;
    int calls = 0;
};

RawRead readerOf(const std::shared_ptr<PieceReader>& reader) {
    return [reader](char* into, std::size_t capacity) -> long {
        ++reader->calls;
        if (reader->next == reader->pieces.size())
            return 0;
        const std::string& piece = reader->pieces[reader->next++];
        EXPECT_LE(piece.size(), capacity);
        std::memcpy(into, piece.data(), piece.size());
        return static_cast<long>(piece.size());
    };
}

std::shared_ptr<PieceReader> inPieces(const std::string& text, std::size_t pieceSize) {
    auto reader = std::make_shared<PieceReader>();
    for (std::size_t at = 0; at < text.size(); at += pieceSize)
        reader->pieces.push_back(text.substr(at, pieceSize));
    return reader;
}

// Collects what the scanner echoes, and the kind of its fatal condition, if any.
class EchoCapture : public DiagnosticSink {
  public:
    void report(const Diagnostic& diagnostic) override {
        if (diagnostic.kind == DiagnosticKind::EchoedCharacter)
            echoed += diagnostic.text;
        else
            fatal.push_back(diagnostic);
    }
    std::string echoed;
    std::vector<Diagnostic> fatal;
};

struct Scan {
    std::vector<Token> tokens; // through the first END_OF_INPUT
    std::string echoed;
    std::vector<Diagnostic> fatal;
};

Scan scanAll(const std::string& text, std::size_t pieceSize) {
    TextModeInput input(readerOf(inPieces(text, pieceSize)));
    EchoCapture echo;
    Scanner scanner(input, echo);
    Scan scan;
    for (;;) {
        int token = scanner.nextToken();
        bool hasText = token == WORD || token == VERSION_LINE;
        scan.tokens.push_back(
            {token, hasText ? std::string(scanner.tokenValue()) : "", scanner.line()});
        if (token == END_OF_INPUT)
            break;
    }
    scan.echoed = echo.echoed;
    scan.fatal = echo.fatal;
    EXPECT_EQ(scanner.failed(), !scan.fatal.empty());
    return scan;
}

// One byte per read splits every pair; 8192 is the size of a real block.
const std::size_t pieceSizes[] = {1, 2, 3, 8192};

struct Case {
    const char* what;
    std::string input;
    std::vector<Token> tokens;
    std::string echoed;
};

void expectScans(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (std::size_t pieceSize : pieceSizes) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(pieceSize));
            Scan scan = scanAll(c.input, pieceSize);
            EXPECT_EQ(scan.tokens, c.tokens);
            EXPECT_EQ(printable(scan.echoed), printable(c.echoed));
        }
    }
}

TEST(Scanner, KeywordsNamesAndPunctuation) {
    expectScans({
        {"empty input", "", {end()}, ""},
        {"machine name", "FSMName x", {code(FSMNAME_KW), word("x"), end()}, ""},
        {"every keyword spelling",
         "FSMNAME fsmname FSMName FsmName CONTEXT context Context HEADER Header header INITIAL "
         "Initial initial",
         {code(FSMNAME_KW), code(FSMNAME_KW), code(FSMNAME_KW), code(FSMNAME_KW), code(CONTEXT_KW),
          code(CONTEXT_KW), code(CONTEXT_KW), code(HEADER_KW), code(HEADER_KW), code(HEADER_KW),
          code(INITIAL_KW), code(INITIAL_KW), code(INITIAL_KW), end()},
         ""},
        {"other mixes of case are names",
         "Fsmname HEADer fsmName CONTEXt",
         {word("Fsmname"), word("HEADer"), word("fsmName"), word("CONTEXt"), end()},
         ""},
        // 1. A keyword with a name character after it is part of a longer name.
        {"keyword prefixes",
         "Headers Header.h Header: FsmName2 Fsmname FSMName. Initial_x",
         {word("Headers"), word("Header.h"), code(HEADER_KW), code(':'), word("FsmName2"),
          word("Fsmname"), word("FSMName."), word("Initial_x"), end()},
         ""},
        {"keyword then an unrecognised character", "Header;", {code(HEADER_KW), end()}, ";"},
        {"punctuation",
         "Initial { } ( ) : *",
         {code(INITIAL_KW), code('{'), code('}'), code('('), code(')'), code(':'), code('*'),
          end()},
         ""},
        {"punctuation ends a name",
         "a(b)c{d}e:f*g",
         {word("a"), code('('), word("b"), code(')'), word("c"), code('{'), word("d"), code('}'),
          word("e"), code(':'), word("f"), code('*'), word("g"), end()},
         ""},
        // 2. A name begins with a letter.
        {"digit before a name", "1abc", {word("abc"), end()}, "1"},
        {"underscore before a name", "_x", {word("x"), end()}, "_"},
        {"a number is echoed", "1.0", {end()}, "1.0"},
        {"name characters", "a.b_c9 Z..", {word("a.b_c9"), word("Z.."), end()}, ""},
        {"unrecognised characters between names",
         "a-b;c",
         {word("a"), word("b"), word("c"), end()},
         "-;"},
        {"only tab and space are blanks",
         "a\tb c\fd\ve\033f",
         {word("a"), word("b"), word("c"), word("d"), word("e"), word("f"), end()},
         "\f\v\033"},
        {"line ends", "a\n\nb\n", {word("a"), word("b", 3), end(4)}, ""},
    });
}

TEST(Scanner, VersionLines) {
    expectScans({
        {"version line",
         "Version 1.0\nFoo",
         {version("Version 1.0\n", 2), word("Foo", 2), end(2)},
         ""},
        {"each keyword alone",
         "Version\nversion\nVERSION\n",
         {version("Version\n", 2), version("version\n", 3), version("VERSION\n", 4), end(4)},
         ""},
        // 3. Any word beginning with the keyword takes the rest of its line, wherever it stands.
        {"mid-line, with a comment opener in it",
         "x Version y /* z */\n",
         {word("x"), version("Version y /* z */\n", 2), end(2)},
         ""},
        {"a longer word, with a line comment in it",
         "versioned text // c\nX",
         {version("versioned text // c\n", 2), word("X", 2), end(2)},
         ""},
        {"keywords and punctuation are version text",
         "VersionX Header { ( } ;\n",
         {version("VersionX Header { ( } ;\n", 2), end(2)},
         ""},
        {"only at the start of a word", "myVersion 1\n", {word("myVersion"), end(2)}, "1"},
        {"too short a prefix", "Versio\n", {word("Versio"), end(2)}, ""},
        // 4. Without a line feed the word is a name and the rest is scanned by the other rules.
        {"at the end of input", "Version 1.0", {word("Version"), end()}, "1.0"},
        {"word at the end of input",
         "a\nversions {",
         {word("a"), word("versions", 2), code('{', 2), end(2)},
         ""},
        {"line comment after it at the end of input",
         "Version // c",
         {word("Version"), word("c"), end()},
         "//"},
        {"in a comment it is comment text",
         "// Version\n/* Version */x\n",
         {word("x", 2), end(3)},
         ""},
    });
}

TEST(Scanner, Comments) {
    expectScans({
        {"line comment", "a // b Header {\nc", {word("a"), word("c", 2), end(2)}, ""},
        {"empty line comment", "//\n", {end(2)}, ""},
        // 5. A block comment reaches to the last "*/" on its line.
        {"block comments on one line", "/* one */ two /* three */\nx", {word("x", 2), end(2)}, ""},
        {"shortest block comment", "/**/x", {word("x"), end()}, ""},
        {"close inside the comment", "/*a*/*/x", {word("x"), end()}, ""},
        {"block comment at the end of input", "a /* b */", {word("a"), end()}, ""},
        {"the opener's star does not close", "/*/\n", {code('*'), end(2)}, "//"},
        // 6. An opener without a close on its line is "/" and then "*".
        {"comment across lines",
         "/* a\n b */",
         {code('*'), word("a"), word("b", 2), code('*', 2), end(2)},
         "//"},
        {"close on an earlier part of the line",
         "*/ /* a\n",
         {code('*'), code('*'), word("a"), end(2)},
         "//"},
        {"unclosed opener then a line comment",
         "/* a // b\nc",
         {code('*'), word("a"), word("c", 2), end(2)},
         "/"},
        // 7. A line comment needs its line feed.
        {"line comment at the end of input", "//abc", {word("abc"), end()}, "//"},
        {"three slashes at the end of input", "///abc", {word("abc"), end()}, "///"},
        // 8. A "/" that opens no comment is unrecognised.
        {"close outside a comment", "*/", {code('*'), end()}, "/"},
        {"slash alone", "a/b/", {word("a"), word("b"), end()}, "//"},
    });
}

TEST(Scanner, ControlAndHighBytes) {
    expectScans({
        {"NUL between names", "a\0b"s, {word("a"), word("b"), end()}, "\0"s},
        {"NUL in comments", "// a\0b\n/* \0 */x"s, {word("x", 2), end(2)}, ""},
        {"NUL ends a version line's value",
         "Version 1\0rest\nx"s,
         {version("Version 1", 2), word("x", 2), end(2)},
         ""},
        {"CR LF is a line feed", "x\r\ny", {word("x"), word("y", 2), end(2)}, ""},
        {"CR LF in comments and version lines",
         "// a\r\n/* b */\r\nVersion 1\r\n",
         {version("Version 1\n", 4), end(4)},
         ""},
        {"lone CR is unrecognised",
         "x\ry\r\r\nz\r",
         {word("x"), word("y"), word("z", 2), end(2)},
         "\r\r\r"},
        {"lone CR in a version line", "Version 1\rx\n", {version("Version 1\rx\n", 2), end(2)}, ""},
        {"byte 26 ends the input", "a\x1a b\n", {word("a"), end()}, ""},
        {"CR before byte 26", "a\r\x1a\n", {word("a"), end()}, "\r"},
        {"byte 26 before a version line's line feed",
         "Version 1\x1a\n",
         {word("Version"), end()},
         "1"},
        {"high bytes outside comments are echoed",
         "a\xc3\xa9"
         "b \x80\xff",
         {word("a"), word("b"), end()},
         "\xc3\xa9\x80\xff"},
        {"high bytes in comments and version text",
         "// caf\xc3\xa9\n/* \xe2\x82\xac */ Version \xc3\xa9t\xc3\xa9\n",
         {version("Version \xc3\xa9t\xc3\xa9\n", 3), end(3)},
         ""},
    });
}

// Lines whose searches for a line end or a close would be repeated once per opener or word.
TEST(Scanner, RepeatedOpenersOnOneLine) {
    const int count = 2000;
    std::string openers, slashes, versions, mixed;
    std::vector<Token> openerTokens, versionTokens, mixedTokens;
    for (int i = 0; i < count; ++i) {
        openers += "/* ";
        openerTokens.push_back(code('*'));
        slashes += "// ";
        versions += "Version ";
        versionTokens.push_back(word("Version"));
    }
    // Every version word examines the rest of the line, so the line must fit the buffer.
    for (int i = 0; i < count / 2; ++i) {
        mixed += "Version // /* ";
        mixedTokens.push_back(word("Version"));
        mixedTokens.push_back(code('*'));
    }
    openerTokens.push_back(word("x"));
    openerTokens.push_back(end(2));
    versionTokens.push_back(end());
    mixedTokens.push_back(end());
    expectScans({
        {"openers without a close", openers + "x\n", openerTokens, std::string(count, '/')},
        {"openers with one close at the end", openers + "*/\n", {end(2)}, ""},
        {"line comment openers at the end of input", slashes, {end()}, std::string(2 * count, '/')},
        {"version words at the end of input", versions, versionTokens, ""},
        {"all three at the end of input", mixed, mixedTokens, std::string(3 * (count / 2), '/')},
    });
}

// Far more input than the buffer holds passes through it when every token is short.
TEST(Scanner, LongInputsOfShortTokens) {
    std::string lines, oneLine;
    for (int i = 0; i < 9000; ++i) {
        lines += "ab\n";
        oneLine += "ab ";
    }
    for (std::size_t pieceSize : pieceSizes) {
        SCOPED_TRACE("pieces of " + std::to_string(pieceSize));
        Scan scan = scanAll(lines, pieceSize);
        ASSERT_EQ(scan.tokens.size(), 9001u);
        EXPECT_EQ(scan.tokens[8999], word("ab", 9000));
        EXPECT_EQ(scan.tokens[9000], end(9001));
        scan = scanAll(oneLine, pieceSize);
        ASSERT_EQ(scan.tokens.size(), 9001u);
        EXPECT_EQ(scan.tokens[8999], word("ab"));
    }
}

// The scanner reads only when it has used up what it holds, ends after the end of the input, and
// gives every token its own text, however the reads split the input.
TEST(Scanner, BetweenCalls) {
    auto reader = std::make_shared<PieceReader>();
    reader->pieces = {"abc Header (\n", "Version 1\n{", "}"};
    TextModeInput input(readerOf(reader));
    EchoCapture echo;
    Scanner scanner(input, echo);

    EXPECT_EQ(scanner.nextToken(), WORD);
    EXPECT_EQ(scanner.tokenValue(), "abc");
    EXPECT_EQ(scanner.nextToken(), HEADER_KW);
    EXPECT_EQ(scanner.tokenValue(), "Header");
    EXPECT_EQ(scanner.nextToken(), '(');
    EXPECT_EQ(scanner.tokenValue(), "(");
    EXPECT_EQ(reader->calls, 1);
    EXPECT_EQ(scanner.nextToken(), VERSION_LINE);
    EXPECT_EQ(scanner.tokenValue(), "Version 1\n");
    // Punctuation too is returned only once the character after it has been examined.
    EXPECT_EQ(scanner.nextToken(), '{');
    EXPECT_EQ(scanner.tokenValue(), "{");
    EXPECT_EQ(reader->calls, 3);
    EXPECT_EQ(scanner.nextToken(), '}');
    EXPECT_EQ(scanner.tokenValue(), "}");
    EXPECT_EQ(reader->calls, 4);
    EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
    EXPECT_EQ(scanner.tokenValue(), "");
    EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
    EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
    EXPECT_EQ(reader->calls, 4);
    EXPECT_EQ(scanner.line(), 3);
    EXPECT_EQ(echo.echoed, "");
}

TEST(Scanner, ByteTwentySixReadsNoFurther) {
    auto reader = std::make_shared<PieceReader>();
    reader->pieces = {"a", "\x1a", "b"};
    TextModeInput input(readerOf(reader));
    EchoCapture echo;
    Scanner scanner(input, echo);
    EXPECT_EQ(scanner.nextToken(), WORD);
    EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
    EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
    EXPECT_EQ(reader->calls, 2);
}

// A failed read is reported once, with its cause, and ends the tokens. Punctuation is complete
// without the character after it, so it is still returned; a name may go on, so it is not.
TEST(Scanner, ReadFailure) {
    struct {
        std::string first;
        int token;
    } cases[] = {{"abc ", WORD}, {"abc", END_OF_INPUT}, {"}", '}'}};
    for (const auto& [first, token] : cases) {
        SCOPED_TRACE(first);
        int calls = 0;
        TextModeInput input([&calls, first](char* into, std::size_t) -> long {
            if (calls++ > 0) {
                errno = EIO;
                return -1;
            }
            first.copy(into, first.size());
            return static_cast<long>(first.size());
        });
        EchoCapture echo;
        Scanner scanner(input, echo);
        EXPECT_EQ(scanner.nextToken(), token);
        EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
        EXPECT_EQ(scanner.nextToken(), END_OF_INPUT);
        EXPECT_TRUE(scanner.failed());
        ASSERT_EQ(echo.fatal.size(), 1u);
        EXPECT_EQ(echo.fatal[0].kind, DiagnosticKind::ReadFailed);
        EXPECT_EQ(echo.fatal[0].errorNumber, EIO);
        EXPECT_EQ(calls, 2);
    }
}

// The buffer holds 16,382 bytes of the current match and what the scanner examines beyond it:
// one byte after a name or a comment's or version line's line feed (the end of the input counts
// as one), and the whole line after "/*" or a version word.
const std::size_t window = 16382;

struct LimitCase {
    const char* what;
    std::string input;
    std::vector<Token> tokens; // empty when the input overflows the buffer
    std::string echoed = "";
};

std::vector<LimitCase> limitCases() {
    const std::size_t longest = window - 1; // a name, or a line with its line feed
    std::string name = std::string(longest, 'n');
    std::string comment = "//" + std::string(longest - 3, 'c');
    std::string versionLine = "Version " + std::string(longest - 9, 'v');
    std::string block = "/* " + std::string(window - 6, 'b') + "*/"; // with "\n": the window
    std::string shortBlock = "/**/" + std::string(window - 5, ' ');
    std::string unclosed = "/* " + std::string(window - 4, 'u');
    return {
        {"name before a line feed", name + "\n", {word(name), end(2)}},
        {"name too long before a line feed", name + "n\n", {}},
        {"name at the end of input", name, {word(name), end()}},
        {"name too long at the end of input", name + "n", {}},
        {"name before CR LF", name + "\r\n", {word(name), end(2)}},
        {"line comment", comment + "\n", {end(2)}},
        {"line comment too long", comment + "c\n", {}},
        {"line comment before CR LF", comment + "\r\n", {end(2)}},
        {"line comment too long before CR LF", comment + "c\r\n", {}},
        {"version line", versionLine + "\n", {version(versionLine + "\n", 2), end(2)}},
        {"version line too long", versionLine + "v\n", {}},
        {"version line before CR LF",
         versionLine + "\r\n",
         {version(versionLine + "\n", 2), end(2)}},
        {"version word on the last line",
         "Version" + std::string(longest - 7, ' '),
         {word("Version"), end()}},
        {"version word on a last line too long", "Version" + std::string(longest - 6, ' '), {}},
        {"block comment line", block + "\n", {end(2)}},
        {"block comment line too long", block + " \n", {}},
        {"short block comment on a long line", shortBlock + "\n", {end(2)}},
        {"short block comment on a line too long", shortBlock + " \n", {}},
        {"unclosed opener",
         unclosed + "\n",
         {code('*'), word(std::string(window - 4, 'u')), end(2)},
         "/"},
        {"unclosed opener on a line too long", unclosed + "u\n", {}},
    };
}

// A prefix of short lines makes every long text start in the middle of the buffer.
const std::string shortLines = [] {
    std::string lines;
    for (int i = 0; i < 3333; ++i)
        lines += "ab\n";
    return lines;
}();

TEST(Scanner, BufferLimits) {
    for (const LimitCase& c : limitCases()) {
        for (bool afterShortLines : {false, true}) {
            std::string input = afterShortLines ? shortLines + c.input : c.input;
            for (std::size_t pieceSize : {std::size_t{1}, std::size_t{8192}}) {
                SCOPED_TRACE(std::string(c.what) + (afterShortLines ? " after short lines" : "") +
                             ", pieces of " + std::to_string(pieceSize));
                Scan scan = scanAll(input, pieceSize);
                if (c.tokens.empty()) {
                    ASSERT_EQ(scan.fatal.size(), 1u);
                    EXPECT_EQ(scan.fatal[0].kind, DiagnosticKind::BufferOverflow);
                    continue;
                }
                EXPECT_TRUE(scan.fatal.empty());
                std::vector<Token> tokens = scan.tokens;
                if (afterShortLines) {
                    ASSERT_GE(tokens.size(), 3333u);
                    tokens.erase(tokens.begin(), tokens.begin() + 3333);
                    for (Token& token : tokens)
                        token.line -= 3333;
                }
                EXPECT_EQ(tokens, c.tokens);
                EXPECT_EQ(scan.echoed, c.echoed);
            }
        }
    }
}

} // namespace
