#include "language/parser.h"

namespace fsm2cpp {

// A fatal scanner condition ends the token stream; the scanner has reported it, so the parse
// stops without a syntax error of its own.
bool Parser::syntaxError(std::uint32_t expected) {
    if (scanner_.failed())
        return false;
    Diagnostic diagnostic;
    diagnostic.kind = DiagnosticKind::SyntaxError;
    diagnostic.place = scanner_.tokenPlace();
    diagnostic.reportedLine = scanner_.line();
    diagnostic.foundToken = token_;
    if (at(WORD) || at(VERSION_LINE))
        diagnostic.text = scanner_.tokenValue();
    diagnostic.expected = expected;
    diagnostic.openConstruct = openConstruct_;
    diagnostic.openedAt = openedAt_;
    diagnostics_.report(diagnostic);
    return false;
}

bool Parser::expect(int code, std::uint32_t expected) {
    if (!at(code))
        return syntaxError(expected);
    advance();
    return true;
}

bool Parser::expectWord(HeldName& into, SourcePlace& place, TokenRole role,
                        std::uint32_t expected) {
    if (!at(WORD))
        return syntaxError(expected);
    into.assign(scanner_.tokenValue());
    place = scanner_.tokenPlace();
    advance(role);
    return true;
}

Parser::Enclosing Parser::enter(OpenConstruct construct) {
    Enclosing outer{openConstruct_, openedAt_};
    openConstruct_ = construct;
    openedAt_ = scanner_.tokenPlace();
    return outer;
}

void Parser::leave(const Enclosing& outer) {
    openConstruct_ = outer.construct;
    openedAt_ = outer.openedAt;
}

// The model is complete when the parse ends, however it ends.
bool Parser::parseDescription() {
    bool complete = parseToClosingBrace();
    builder_.finish();
    return complete;
}

// fsm_description = header_items "{" state_blocks "}"
bool Parser::parseToClosingBrace() {
    advance();
    if (!headerItems())
        return false;
    if (!at('{'))
        return syntaxError(EXPECT_HEADER_KEYWORD | EXPECT_VERSION_LINE | EXPECT_OPEN_BRACE);
    Enclosing outer = enter(OpenConstruct::STATE_LIST);
    advance();
    while (!at('}')) {
        if (!stateBlock())
            return false;
    }
    leave(outer);
    return !scanner_.failed();
}

// The closing "}" is the current token until this reads the next one.
bool Parser::parseEndOfInput() {
    advance(); // the closing "}"
    if (!at(END_OF_INPUT))
        return syntaxError(EXPECT_END_OF_INPUT);
    return !scanner_.failed();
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
            SourcePlace keywordPlace = scanner_.tokenPlace();
            advance();
            if (!at(WORD))
                return syntaxError(EXPECT_NAME);
            NameToken name = currentName();
            TokenRole role;
            if (keyword == FSMNAME_KW) {
                role = TokenRole::MACHINE_NAME;
                builder_.setFsmName(name, keywordPlace);
            } else if (keyword == CONTEXT_KW) {
                role = TokenRole::CONTEXT_NAME;
                builder_.setContextName(name, keywordPlace);
            } else if (keyword == INITIAL_KW) {
                role = TokenRole::INITIAL_STATE;
                builder_.setInitialState(name, keywordPlace, scanner_.line());
            } else {
                role = TokenRole::HEADER_FILE;
                builder_.addHeader(name, keywordPlace, scanner_.line());
            }
            advance(role);
            break;
        }
        case VERSION_LINE:
            builder_.setVersionText(scanner_.tokenValue(), scanner_.tokenPlace());
            advance();
            break;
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
    std::uint32_t nameExpected =
        isSuperState ? EXPECT_NAME : EXPECT_NAME | EXPECT_OPEN_PAREN | EXPECT_CLOSE_BRACE;
    if (!expectWord(headName_, headPlace_, TokenRole::STATE_HEAD, nameExpected))
        return false;
    if (isSuperState && !expect(')', EXPECT_CLOSE_PAREN))
        return false;
    NameToken head{headName_.text(), headPlace_};
    if (at(':')) {
        advance();
        if (!at(WORD))
            return syntaxError(EXPECT_NAME);
        if (isSuperState)
            builder_.declareSubSuperState(head, currentName(), scanner_.line());
        else
            builder_.declareSubState(head, currentName(), scanner_.line());
        advance(TokenRole::BASE_STATE);
        return true;
    }
    if (!startsStateBody())
        return syntaxError(EXPECT_COLON | EXPECT_NAME | EXPECT_OPEN_BRACE | EXPECT_ASTERISK);
    if (isSuperState)
        builder_.declareSuperState(head, scanner_.line());
    else
        builder_.declareState(head, scanner_.line());
    return true;
}

// state_body = transition | "{" { transition } "}"
bool Parser::stateBody() {
    if (!at('{'))
        return transition();
    Enclosing outer = enter(OpenConstruct::TRANSITION_LIST);
    advance();
    while (!at('}')) {
        if (!transition())
            return false;
    }
    leave(outer);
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
    std::uint32_t eventExpected = EXPECT_NAME | EXPECT_ASTERISK;
    if (openConstruct_ == OpenConstruct::TRANSITION_LIST)
        eventExpected |= EXPECT_CLOSE_BRACE;
    if (!expectWord(eventName_, eventPlace_, TokenRole::EVENT, eventExpected))
        return false;
    if (!at(WORD))
        return syntaxError(EXPECT_NAME);
    builder_.addTransition({eventName_.text(), eventPlace_}, currentName(), scanner_.line());
    advance(TokenRole::NEXT_STATE);
    return actionPart();
}

// action_part = WORD | "{" { WORD } "}"
bool Parser::actionPart() {
    if (at(WORD)) {
        builder_.addAction(currentName(), scanner_.line());
        advance(TokenRole::ACTION);
        return true;
    }
    if (!at('{'))
        return syntaxError(EXPECT_NAME | EXPECT_OPEN_BRACE);
    Enclosing outer = enter(OpenConstruct::ACTION_LIST);
    advance();
    while (at(WORD)) {
        builder_.addAction(currentName(), scanner_.line());
        advance(TokenRole::ACTION);
    }
    if (!at('}'))
        return syntaxError(EXPECT_NAME | EXPECT_CLOSE_BRACE);
    leave(outer);
    advance();
    return true;
}

} // namespace fsm2cpp
