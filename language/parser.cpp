#include "language/parser.h"

#include "driver/diagnostics.h"

#include <string>

namespace {

// Each parse function returns false after a syntax error, which it has reported; the parse then
// stops without reading further.
class Parser {
  public:
    Parser(Scanner& scanner, StateModel& model, const EndOfDescription& endOfDescription)
        : scanner_(scanner), model_(model), endOfDescription_(endOfDescription) {}

    int parse();

  private:
    void advance() { token_ = scanner_.nextToken(); }
    bool at(int code) const { return token_ == code; }
    // Takes a name into the given text and reads the next token; false when there is none.
    bool expectWord(std::string& into);
    bool expect(int code);
    bool syntaxError();
    bool startsStateBody() const { return at(WORD) || at('{') || at('*'); }

    bool headerItems();
    bool stateBlock();
    bool stateHead();
    bool stateBody();
    bool transition();
    bool actionPart();

    Scanner& scanner_;
    StateModel& model_;
    const EndOfDescription& endOfDescription_;
    int token_ = END_OF_INPUT;
    // Names that must outlive the next token, which overwrites the scanner's value.
    std::string headName_;
    std::string eventName_;
};

bool Parser::syntaxError() {
    reportError("syntax error");
    return false;
}

bool Parser::expect(int code) {
    if (!at(code))
        return syntaxError();
    advance();
    return true;
}

bool Parser::expectWord(std::string& into) {
    if (!at(WORD))
        return syntaxError();
    into = scanner_.tokenValue();
    advance();
    return true;
}

// fsm_description = header_items "{" state_blocks "}"
int Parser::parse() {
    advance();
    if (!headerItems() || !expect('{'))
        return 1;
    while (!at('}')) {
        if (!stateBlock())
            return 1;
    }
    // The closing "}" completes the description; only then is the token after it read.
    endOfDescription_(model_);
    advance();
    if (!at(END_OF_INPUT)) {
        syntaxError();
        return 1;
    }
    return 0;
}

// header_items = { FSMName WORD | Context WORD | Initial WORD | Header WORD | VERSION_LINE }
// Each item's action runs once its last token has been read, before the next one is.
bool Parser::headerItems() {
    for (;;) {
        int keyword = token_;
        switch (keyword) {
        case FSMNAME_KW:
        case CONTEXT_KW:
        case INITIAL_KW:
        case HEADER_KW: {
            advance();
            if (!at(WORD))
                return syntaxError();
            const std::string& name = scanner_.tokenValue();
            if (keyword == FSMNAME_KW)
                model_.fsmName = name;
            else if (keyword == CONTEXT_KW)
                model_.contextName = name;
            else if (keyword == INITIAL_KW)
                model_.setInitialState(name);
            else
                model_.addHeader(name);
            advance();
            break;
        }
        case VERSION_LINE: {
            const std::string& line = scanner_.tokenValue();
            model_.versionText.assign(line, 0, line.find('\n'));
            advance();
            break;
        }
        default:
            return true;
        }
    }
}

// state_block = state_head state_body
bool Parser::stateBlock() {
    return stateHead() && stateBody();
}

// state_head = "(" WORD ")" [ ":" WORD ] | WORD [ ":" WORD ]
// A head without ":" is declared only once the first token of the body has been read.
bool Parser::stateHead() {
    bool isSuperState = at('(');
    if (isSuperState)
        advance();
    if (!expectWord(headName_))
        return false;
    if (isSuperState && !expect(')'))
        return false;
    if (at(':')) {
        advance();
        if (!at(WORD))
            return syntaxError();
        const std::string& superName = scanner_.tokenValue();
        if (isSuperState)
            model_.declareSubSuperState(headName_, superName);
        else
            model_.declareSubState(headName_, superName);
        advance();
        return true;
    }
    if (!startsStateBody())
        return syntaxError();
    if (isSuperState)
        model_.declareSuperState(headName_);
    else
        model_.declareState(headName_);
    return true;
}

// state_body = transition | "{" { transition } "}"
bool Parser::stateBody() {
    if (!at('{'))
        return transition();
    advance();
    while (!at('}')) {
        if (!transition())
            return false;
    }
    advance();
    return true;
}

// transition = WORD WORD action_part | "*"
// The transition is added as soon as its next state's name has been read.
bool Parser::transition() {
    if (at('*')) {
        advance();
        return true;
    }
    if (!expectWord(eventName_))
        return false;
    if (!at(WORD))
        return syntaxError();
    model_.addTransition(eventName_, scanner_.tokenValue());
    advance();
    return actionPart();
}

// action_part = WORD | "{" { WORD } "}"
bool Parser::actionPart() {
    if (at(WORD)) {
        model_.addAction(scanner_.tokenValue());
        advance();
        return true;
    }
    if (!expect('{'))
        return false;
    while (at(WORD)) {
        model_.addAction(scanner_.tokenValue());
        advance();
    }
    return expect('}');
}

} // namespace

int parseDescription(Scanner& scanner, StateModel& model,
                     const EndOfDescription& endOfDescription) {
    return Parser(scanner, model, endOfDescription).parse();
}
