// The parser: recognises one FSM description, token by token with one token of look-ahead,
// and hands the model builder every item at the moment the item is complete.
#pragma once

#include "language/held_name.h"
#include "language/parse_actions.h"
#include "language/scanner.h"
#include "source/diagnostic.h"

#include <cstdint>
#include <string_view>

namespace fsm2cpp {

// What a token stands for in the description, as the parser reads it.
enum class TokenRole : std::uint8_t {
    PUNCTUATION,   // a keyword, a version line or punctuation: no name
    MACHINE_NAME,  // after FSMName
    CONTEXT_NAME,  // after Context
    INITIAL_STATE, // after Initial
    HEADER_FILE,   // after Header
    STATE_HEAD,    // the name of a state head, plain or in parentheses
    BASE_STATE,    // the super state named after ":" in a head
    EVENT,         // a transition's event
    NEXT_STATE,    // a transition's next state
    ACTION,        // a transition's action
    UNPARSED,      // a token the parser did not take: the parse had stopped before it
};

// Told of every token the parser takes, in input order, with its role. A tool that shows the
// description (an editor's outline, references) builds its index from these.
class TokenObserver {
  public:
    virtual void tokenTaken(int code, TokenRole role, std::string_view text,
                            const SourcePlace& place) = 0;

  protected:
    ~TokenObserver() = default;
};

class Parser {
  public:
    Parser(Scanner& scanner, ParseActions& builder, DiagnosticSink& diagnostics,
           TokenObserver* observer = nullptr)
        : scanner_(scanner), builder_(builder), diagnostics_(diagnostics), observer_(observer) {}

    // Reads the description through its closing "}" and returns true, or false after a syntax
    // error (reported) or a fatal scanner condition (reported by the scanner). Nothing after
    // the "}" has been read yet.
    bool parseDescription();

    // Reads the token after the closing "}": true at the end of the input, false after a
    // syntax error (reported) or a fatal scanner condition.
    bool parseEndOfInput();

    // The token read but not taken: after a syntax error, the one the error is about. The
    // scanner's value and place still describe it.
    int currentToken() const { return token_; }

  private:
    // Takes the current token, in the given role, and reads the next one.
    void advance(TokenRole role = TokenRole::PUNCTUATION) {
        if (observer_ != nullptr && token_ != END_OF_INPUT)
            observer_->tokenTaken(token_, role, scanner_.tokenValue(), scanner_.tokenPlace());
        token_ = scanner_.nextToken();
    }
    bool at(int code) const { return token_ == code; }
    NameToken currentName() const { return {scanner_.tokenValue(), scanner_.tokenPlace()}; }
    // Takes a name into the given text and reads the next token; false when there is none.
    bool expectWord(HeldName& into, SourcePlace& place, TokenRole role, std::uint32_t expected);
    bool expect(int code, std::uint32_t expected);
    bool syntaxError(std::uint32_t expected);
    bool startsStateBody() const { return at(WORD) || at('{') || at('*'); }
    // Makes the construct whose "{" is the current token the innermost one open; leave, with
    // what enter returned, makes the enclosing one innermost again.
    struct Enclosing {
        OpenConstruct construct;
        SourcePlace openedAt;
    };
    Enclosing enter(OpenConstruct construct);
    void leave(const Enclosing& outer);

    bool parseToClosingBrace();
    bool headerItems();
    bool stateBlock();
    bool stateHead();
    bool stateBody();
    bool transition();
    bool actionPart();

    Scanner& scanner_;
    ParseActions& builder_;
    DiagnosticSink& diagnostics_;
    TokenObserver* observer_;
    int token_ = END_OF_INPUT;
    // Names that must outlive the next token, which overwrites the scanner's value.
    HeldName headName_;
    SourcePlace headPlace_;
    HeldName eventName_;
    SourcePlace eventPlace_;
    // The innermost braced construct open, and where its "{" stands.
    OpenConstruct openConstruct_ = OpenConstruct::NONE;
    SourcePlace openedAt_;
};

} // namespace fsm2cpp
