// The scanner: turns text-mode standard input into tokens, skipping blanks, line ends and
// comments, counting lines in lineNumber and echoing every character that no rule accepts.
#pragma once

#include "language/input.h"
#include "language/token.h"

#include <cstdint>
#include <cstdio>
#include <string>

class Scanner {
  public:
    // The current match with everything examined beyond it must fit in this many bytes.
    static constexpr std::size_t windowSize = 16382;

    Scanner(TextModeInput& input, std::FILE* echo);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    // The next token's code; END_OF_INPUT at the end and on every call after it.
    int nextToken();

    // The text of the last WORD or VERSION_LINE.
    const std::string& tokenValue() const { return tokenValue_; }

  private:
    static constexpr int endOfInput = -1;

    int at(std::size_t offset); // the byte at that offset from the match start, or endOfInput
    int refill(std::size_t offset);
    void consume(std::size_t length) { start_ += length; }
    std::uint64_t absolute(std::size_t offset) const { return origin_ + start_ + offset; }

    std::size_t wordLength();
    std::size_t lineEnd(std::size_t from); // offset of the line feed, or of the end of input
    bool startsVersionKeyword(std::size_t length) const;
    bool skipComment();
    bool skipBlockComment();
    int scanWord();
    void echo(int byte);

    TextModeInput& input_;
    std::FILE* echo_;
    char* buffer_ = nullptr;   // allocated on the first call, kept until the process ends
    std::size_t start_ = 0;    // where the current match begins
    std::size_t end_ = 0;      // where the held input ends
    std::uint64_t origin_ = 0; // input offset of buffer_[0]
    bool inputEnded_ = false;
    bool finished_ = false;
    std::string tokenValue_;

    // Results of earlier searches, so that a line of many comment openers or version words is
    // not searched once per opener. Offsets are absolute; the held text never changes.
    std::uint64_t lineEndFrom_ = 1, lineEndAt_ = 0;    // no line feed in [from, at)
    std::uint64_t noCloseFrom_ = 1, noCloseUntil_ = 0; // no "*/" in [from, until)
};
