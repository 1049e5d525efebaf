// Problems found in a description, as values. The input layer, the scanner, the parser and the
// model hand each one to a DiagnosticSink that the program supplies; the program decides what
// is shown and whether the run goes on. Nothing below the program prints or ends the process.
//
// Places: lines and columns count from 1. A column counts bytes of its line as the scanner sees
// them, after the text-mode layer (a carriage return before a line feed is gone).
#pragma once

#include <cstdint>
#include <string_view>

namespace fsm2cpp {

struct SourcePlace {
    int line = 0;
    int firstColumn = 0;
    int lastColumn = 0; // the column of the last byte; firstColumn - 1 for an empty place
};

enum class DiagnosticKind {
    // A byte that no scanner rule accepts; fsm2cpp copies it to standard output. Not an error.
    EchoedCharacter,
    // The scanner's fatal conditions; the scanner reads no further after one.
    BufferUnavailable, // its input buffer could not be allocated
    ReadFailed,        // reading the input failed; errorNumber holds the cause
    BufferOverflow,    // a token with its look-ahead outgrew the scanner's window
    // The first token that cannot continue the description; the parse stops there.
    SyntaxError,
    // The naming rules. The declaration or transition in error is left out of the model.
    CannotBeSuperState, // the name must not denote a super state, and does
    CannotBeTarget,     // the name must not denote a concrete state, and does
    NotDefined,         // a new derived state names a super state not declared (yet)
    // A state name used by Initial or as a next state that no head declares.
    NeverDeclared,
};

// One of the scanner's fatal conditions: the scanner reads no further.
inline bool isScannerFailure(DiagnosticKind kind) {
    return kind == DiagnosticKind::BufferUnavailable || kind == DiagnosticKind::ReadFailed ||
           kind == DiagnosticKind::BufferOverflow;
}

// A diagnostic after which the parser takes no further token.
inline bool stopsTheParse(DiagnosticKind kind) {
    return kind == DiagnosticKind::SyntaxError || isScannerFailure(kind);
}

// The kinds of token a syntax error may expect, as bits of a set.
enum ExpectedToken : std::uint32_t {
    EXPECT_NAME = 1u << 0,
    EXPECT_VERSION_LINE = 1u << 1,
    EXPECT_HEADER_KEYWORD = 1u << 2, // FSMName, Context, Initial or Header
    EXPECT_OPEN_PAREN = 1u << 3,
    EXPECT_CLOSE_PAREN = 1u << 4,
    EXPECT_ASTERISK = 1u << 5,
    EXPECT_COLON = 1u << 6,
    EXPECT_OPEN_BRACE = 1u << 7,
    EXPECT_CLOSE_BRACE = 1u << 8,
    EXPECT_END_OF_INPUT = 1u << 9,
};

// The braced construct a syntax error found still open.
enum class OpenConstruct { NONE, STATE_LIST, TRANSITION_LIST, ACTION_LIST };

struct Diagnostic {
    DiagnosticKind kind = DiagnosticKind::SyntaxError;
    // Where the thing itself stands: the token, the name, the echoed byte. At the end of the
    // input, the place just after the last byte.
    SourcePlace place;
    // The line that fsm2cpp's text names: the scanner's line when the problem was found. A
    // state head's check runs after the token that follows the head has been read, and a
    // version line has already counted its line end, so this may be a later line than place's.
    int reportedLine = 0;
    // The name involved, the text of the token found, or the echoed byte. Valid during the call.
    std::string_view text;

    // SyntaxError: the token found (a scanner token code, 0 at the end of the input), what could
    // have stood there, and the braced construct left open with the place of its "{".
    int foundToken = 0;
    std::uint32_t expected = 0;
    OpenConstruct openConstruct = OpenConstruct::NONE;
    SourcePlace openedAt;

    // The naming rules: the head that declared the state the name denotes, if any.
    SourcePlace declaredAt;

    // ReadFailed: the system's error number.
    int errorNumber = 0;
};

// Receives every diagnostic in the order found.
class DiagnosticSink {
  public:
    virtual void report(const Diagnostic& diagnostic) = 0;

  protected:
    ~DiagnosticSink() = default;
};

} // namespace fsm2cpp
