// The scanner: turns text-mode input into tokens, skipping blanks, line ends and comments,
// counting lines and reporting every character that no rule accepts.
#pragma once

#include "language/input.h"
#include "language/token.h"
#include "source/diagnostic.h"

#include <cstdint>
#include <string_view>

namespace fsm2cpp {

// What lies between tokens. A version line's token takes its line feed; every other line feed
// is a LINE_END of its own, also the one that ends a line comment. UNSCANNED is the rest of an
// input that the scanner stopped reading after a fatal condition: the scanner never reports it,
// the analysis records it so that its pieces still cover the whole text.
enum class TriviaKind : std::uint8_t {
    BLANKS,
    LINE_END,
    LINE_COMMENT,
    BLOCK_COMMENT,
    STRAY_CHARACTER,
    UNSCANNED,
};

// Told of every piece of text the scanner skips, in input order, with its offset in the input
// after the text-mode layer. A run of blanks may come in several adjacent pieces.
class TriviaObserver {
  public:
    virtual void triviaSkipped(TriviaKind kind, std::uint64_t offset, std::size_t length) = 0;

  protected:
    ~TriviaObserver() = default;
};

class Scanner {
  public:
    // The current match with everything examined beyond it must fit in this many bytes.
    static constexpr std::size_t windowSize = 16382;

    Scanner(TextSource& input, DiagnosticSink& diagnostics);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The next token's code; END_OF_INPUT at the end, after a fatal condition (reported), and
    // on every call after either. The character after the token has been examined.
    int nextToken();

    // The text of the token last returned, valid until the next call: a name, a keyword or a
    // punctuation character as written, a version line's value (through its line feed, or up
    // to a NUL); empty at the end.
    std::string_view tokenValue() const { return tokenValue_; }
    // Where the token last returned stands; at the end, the place after the last byte.
    const SourcePlace& tokenPlace() const { return tokenPlace_; }
    // The current input line: 1 at the start, one more for every line end consumed. After a
    // VERSION_LINE it names the following line already.
    int line() const { return line_; }
    // A fatal condition has been reported; the input was not read to its end.
    bool failed() const { return failed_; }

    // Tells the observer of everything skipped from now on; none by default.
    void observeTrivia(TriviaObserver* observer) { trivia_ = observer; }

  private:
    static constexpr int endOfInput = -1;

    int at(std::size_t offset); // the byte at that offset from the match start, or endOfInput
    int refill(std::size_t offset);
    void consume(std::size_t length) { start_ += length; }
    void consumeLineEnd(std::size_t length); // a match through its line feed
    std::uint64_t absolute(std::size_t offset) const { return origin_ + start_ + offset; }
    int columnAt(std::size_t offset) const;
    void fail(DiagnosticKind kind, int errorNumber = 0);

    std::size_t wordLength();
    std::size_t lineEnd(std::size_t from); // offset of the line feed, or of the end of input
    bool startsVersionKeyword(std::size_t length) const;
    bool skipComment();
    bool skipBlockComment();
    int scanWord();
    int token(int code, std::size_t length); // marks the match as the token and consumes it
    int endOfInputToken();
    // The next token once the buffer is set up; inlined, since fsm2cpp calls it once a token.
    template <bool reportTrivia> [[gnu::always_inline]] inline int scanToken();
    void echo(int byte);
    void skipped(TriviaKind kind, std::size_t length) {
        if (trivia_ != nullptr)
            trivia_->triviaSkipped(kind, absolute(0), length);
    }

    TextSource& input_;
    DiagnosticSink& diagnostics_;
    char* buffer_ = nullptr;   // allocated on the first call, kept until the scanner goes
    std::size_t start_ = 0;    // where the current match begins
    std::size_t end_ = 0;      // where the held input ends
    std::uint64_t origin_ = 0; // input offset of buffer_[0]
    bool inputEnded_ = false;
    bool finished_ = false;
    bool failed_ = false;
    int line_ = 1;
    std::uint64_t lineStart_ = 0; // input offset of the current line's first byte
    std::string_view tokenValue_; // in buffer_, which moves its text only when reading more
    SourcePlace tokenPlace_;
    TriviaObserver* trivia_ = nullptr;

    // Results of earlier searches, so that a line of many comment openers or version words is
    // not searched once per opener. Offsets are absolute; the held text never changes.
    std::uint64_t lineEndFrom_ = 1, lineEndAt_ = 0;    // no line feed in [from, at)
    std::uint64_t noCloseFrom_ = 1, noCloseUntil_ = 0; // no "*/" in [from, until)
};

} // namespace fsm2cpp
