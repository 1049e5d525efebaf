#include "language/scanner.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace fsm2cpp {

namespace {

enum CharClass : unsigned char { OTHER, LETTER, WORD_TAIL, BLANK, LINE_FEED, SLASH, PUNCTUATION };

struct CharTables {
    std::array<CharClass, 256> charClass{};
    std::array<bool, 256> isWordChar{}; // may continue a name
    std::array<bool, 256> isBlank{};
};

constexpr CharTables makeCharTables() {
    CharTables tables{};
    for (int c = 'A'; c <= 'Z'; ++c)
        tables.charClass[c] = LETTER;
    for (int c = 'a'; c <= 'z'; ++c)
        tables.charClass[c] = LETTER;
    for (int c = '0'; c <= '9'; ++c)
        tables.charClass[c] = WORD_TAIL;
    tables.charClass['.'] = WORD_TAIL;
    tables.charClass['_'] = WORD_TAIL;
    for (int c = 0; c < 256; ++c)
        tables.isWordChar[c] = tables.charClass[c] == LETTER || tables.charClass[c] == WORD_TAIL;
    tables.charClass[' '] = BLANK;
    tables.charClass['\t'] = BLANK;
    tables.isBlank[' '] = tables.isBlank['\t'] = true;
    tables.charClass['\n'] = LINE_FEED;
    tables.charClass['/'] = SLASH;
    for (char c : {'(', ')', '*', ':', '{', '}'})
        tables.charClass[static_cast<unsigned char>(c)] = PUNCTUATION;
    return tables;
}

constexpr CharTables tables = makeCharTables();

// The buffer holds the window plus room for the two end markers the window never uses.
constexpr std::size_t bufferSize = 16384 + 2;

constexpr std::size_t versionKeywordLength = 7;

} // namespace

Scanner::Scanner(TextSource& input, DiagnosticSink& diagnostics)
    : input_(input), diagnostics_(diagnostics) {}

Scanner::~Scanner() {
    std::free(buffer_);
}

int Scanner::at(std::size_t offset) {
    std::size_t index = start_ + offset;
    if (index < end_)
        return static_cast<unsigned char>(buffer_[index]);
    return refill(offset);
}

// The column of the byte at that offset from the match start. A line of more than two billion
// bytes (blanks, say) keeps its last columns at the largest int.
int Scanner::columnAt(std::size_t offset) const {
    std::uint64_t column = absolute(offset) - lineStart_ + 1;
    return column < std::uint64_t(INT_MAX) ? int(column) : INT_MAX;
}

void Scanner::fail(DiagnosticKind kind, int errorNumber) {
    Diagnostic diagnostic;
    diagnostic.kind = kind;
    diagnostic.place = {line_, columnAt(0), columnAt(0) - 1};
    diagnostic.reportedLine = line_;
    diagnostic.errorNumber = errorNumber;
    failed_ = true;
    inputEnded_ = true;
    diagnostics_.report(diagnostic);
}

// Reads until the byte at the offset is held, moving the current match to the front of the
// buffer first. Fails when the match and its look-ahead would outgrow the window, or when a read
// fails; the held text then ends there.
int Scanner::refill(std::size_t offset) {
    while (start_ + offset >= end_) {
        if (inputEnded_)
            return endOfInput;
        std::size_t held = end_ - start_;
        if (held >= windowSize) {
            fail(DiagnosticKind::BufferOverflow);
            return endOfInput;
        }
        if (start_ > 0) {
            std::memmove(buffer_, buffer_ + start_, held);
            origin_ += start_;
            start_ = 0;
            end_ = held;
        }
        std::size_t room = std::min(TextModeInput::blockSize, windowSize - held);
        long count = input_.read(buffer_ + end_, room);
        if (count > 0)
            end_ += static_cast<std::size_t>(count);
        buffer_[end_] = '\0'; // ends the loops over words and blanks at the end of the held text
        if (count < 0) {
            fail(DiagnosticKind::ReadFailed, input_.errorNumber());
            return endOfInput;
        }
        if (count == 0)
            inputEnded_ = true;
    }
    return static_cast<unsigned char>(buffer_[start_ + offset]);
}

void Scanner::echo(int byte) {
    char text = static_cast<char>(byte);
    int column = columnAt(0);
    Diagnostic diagnostic;
    diagnostic.kind = DiagnosticKind::EchoedCharacter;
    diagnostic.place = {line_, column, column};
    diagnostic.reportedLine = line_;
    diagnostic.text = std::string_view(&text, 1);
    diagnostics_.report(diagnostic);
    skipped(TriviaKind::STRAY_CHARACTER, 1);
}

void Scanner::consumeLineEnd(std::size_t length) {
    consume(length);
    ++line_;
    lineStart_ = absolute(0);
}

// The token is the match's first length bytes. The byte after it is examined before the token
// is returned, so that a read that fails there fails before the token takes effect.
int Scanner::token(int code, std::size_t length) {
    tokenPlace_ = {line_, columnAt(0), columnAt(length - 1)};
    at(length);
    tokenValue_ = std::string_view(buffer_ + start_, length);
    consume(length);
    return code;
}

int Scanner::endOfInputToken() {
    finished_ = true;
    tokenValue_ = {};
    tokenPlace_ = {line_, columnAt(0), columnAt(0) - 1};
    return END_OF_INPUT;
}

// The length of the name at the match start; the byte after it has been examined.
std::size_t Scanner::wordLength() {
    std::size_t length = 1;
    for (;;) {
        const auto* text = reinterpret_cast<const unsigned char*>(buffer_ + start_);
        while (tables.isWordChar[text[length]])
            ++length;
        if (start_ + length < end_)
            return length;
        int next = refill(length);
        if (next == endOfInput || !tables.isWordChar[next])
            return length;
        ++length;
    }
}

std::size_t Scanner::lineEnd(std::size_t from) {
    std::uint64_t searchStart = absolute(from);
    if (searchStart >= lineEndFrom_ && searchStart <= lineEndAt_)
        return static_cast<std::size_t>(lineEndAt_ - absolute(0));
    std::size_t offset = from;
    for (;;) {
        const char* text = buffer_ + start_;
        std::size_t held = end_ - start_;
        if (const void* lineFeed = std::memchr(text + offset, '\n', held - offset)) {
            offset = static_cast<const char*>(lineFeed) - text;
            break;
        }
        offset = held;
        if (refill(offset) == endOfInput)
            break;
    }
    lineEndFrom_ = searchStart;
    lineEndAt_ = absolute(offset);
    return offset;
}

bool Scanner::startsVersionKeyword(std::size_t length) const {
    if (length < versionKeywordLength)
        return false;
    for (const char* keyword : versionKeywords)
        if (std::memcmp(buffer_ + start_, keyword, versionKeywordLength) == 0)
            return true;
    return false;
}

// A name, a keyword, or a version line when the word begins with a version keyword and a line
// feed ends its line.
int Scanner::scanWord() {
    std::size_t length = wordLength();
    if (startsVersionKeyword(length)) {
        std::size_t lineFeed = lineEnd(length);
        if (at(lineFeed) == '\n') {
            at(lineFeed + 1);
            const char* text = buffer_ + start_;
            // The value is a terminated text: a NUL ends it.
            const void* nul = std::memchr(text, '\0', lineFeed + 1);
            std::size_t valueLength =
                nul != nullptr ? static_cast<const char*>(nul) - text : lineFeed + 1;
            tokenValue_ = std::string_view(text, valueLength);
            tokenPlace_ = {line_, columnAt(0), columnAt(lineFeed - 1)};
            consumeLineEnd(lineFeed + 1);
            return VERSION_LINE;
        }
    }
    if (failed_) // the word or its line outgrew the window, or a read failed within it
        return endOfInputToken();
    const char* text = buffer_ + start_;
    if (length == 6 || length == 7) {
        for (const KeywordSpelling& keyword : keywordSpellings) {
            // Most names differ from every keyword in their first character.
            if (text[0] == keyword.text[0] && std::strlen(keyword.text) == length &&
                std::memcmp(text, keyword.text, length) == 0)
                return token(keyword.code, length);
        }
    }
    return token(WORD, length);
}

// "/*" through the last "*/" on its line. Without a "*/" after the opener there is no comment.
bool Scanner::skipBlockComment() {
    constexpr std::size_t openerLength = 2;
    std::size_t lineFeed = lineEnd(openerLength);
    std::uint64_t searchStart = absolute(openerLength);
    if (searchStart >= noCloseFrom_ && searchStart <= noCloseUntil_)
        return false;
    const char* text = buffer_ + start_;
    for (std::size_t end = lineFeed; end >= openerLength + 2; --end) {
        if (text[end - 2] == '*' && text[end - 1] == '/') {
            skipped(TriviaKind::BLOCK_COMMENT, end);
            consume(end);
            return true;
        }
    }
    noCloseFrom_ = searchStart;
    noCloseUntil_ = absolute(lineFeed);
    return false;
}

// A line comment through its line feed, or a block comment; false when the "/" opens neither.
bool Scanner::skipComment() {
    int second = at(1);
    if (second == '*')
        return skipBlockComment();
    if (second != '/')
        return false;
    std::size_t lineFeed = lineEnd(2);
    if (at(lineFeed) != '\n')
        return false;
    at(lineFeed + 1);
    skipped(TriviaKind::LINE_COMMENT, lineFeed);
    consume(lineFeed);
    skipped(TriviaKind::LINE_END, 1);
    consumeLineEnd(1);
    return true;
}

template <bool reportTrivia> int Scanner::scanToken() {
    for (;;) {
        int c = at(0);
        if (c == endOfInput || failed_)
            return endOfInputToken();
        switch (tables.charClass[c]) {
        case LINE_FEED:
            if constexpr (reportTrivia)
                trivia_->triviaSkipped(TriviaKind::LINE_END, absolute(0), 1);
            consumeLineEnd(1);
            break;
        case BLANK: {
            // The whole run of blanks that the buffer holds, in one step; the NUL after the held
            // text ends it there.
            const auto* text = reinterpret_cast<const unsigned char*>(buffer_ + start_);
            std::size_t length = 1;
            while (tables.isBlank[text[length]])
                ++length;
            if constexpr (reportTrivia)
                trivia_->triviaSkipped(TriviaKind::BLANKS, absolute(0), length);
            consume(length);
            break;
        }
        case LETTER:
            return scanWord();
        case SLASH:
            if (!skipComment() && !failed_) {
                echo(c);
                consume(1);
            }
            break;
        case PUNCTUATION:
            return token(c, 1);
        case OTHER:
        case WORD_TAIL:
            echo(c);
            consume(1);
            break;
        }
    }
}

int Scanner::nextToken() {
    if (finished_)
        return END_OF_INPUT;
    if (buffer_ == nullptr) {
        buffer_ = static_cast<char*>(std::malloc(bufferSize));
        if (buffer_ == nullptr) {
            finished_ = true;
            fail(DiagnosticKind::BufferUnavailable);
            return END_OF_INPUT;
        }
        buffer_[0] = '\0';
    }
    // The loop says nothing of trivia unless someone listens: a call in the loop, even one never
    // made, cost fsm2cpp 1.4% of its instructions.
    return trivia_ != nullptr ? scanToken<true>() : scanToken<false>();
}

} // namespace fsm2cpp
