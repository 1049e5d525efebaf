// The parser through its actions: what it hands on for each form of the grammar, with the line
// each call names, and where a syntax error stops it, with what it expected there, which
// construct was left open and that nothing after the error is handed on.
#include "language/input.h"
#include "language/parse_actions.h"
#include "language/parser.h"
#include "language/scanner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace fsm2cpp;

namespace {

// Every call as one line of text: "state A @2" is declareState("A", line 2).
class RecordedActions final : public ParseActions {
  public:
    // In the order received, so that a test can compare the whole sequence at once; a call that is
    // missing, repeated or out of place makes it differ.
    std::vector<std::string> calls;

    void setFsmName(const NameToken& name, const SourcePlace&) override {
        note("fsmName " + text(name));
    }
    void setContextName(const NameToken& name, const SourcePlace&) override {
        note("context " + text(name));
    }
    void setInitialState(const NameToken& name, const SourcePlace&, int line) override {
        note("initial " + text(name), line);
    }
    void addHeader(const NameToken& name, const SourcePlace&, int line) override {
        note("header " + text(name), line);
    }
    // The text arrives with its keyword and its line feed, and both are kept in the record.
    void setVersionText(std::string_view versionLine, const SourcePlace&) override {
        note("version " + std::string(versionLine));
    }
    // This and the other bool actions return note's true, so every declaration is accepted and the
    // tests see the grammar alone: "{ A e B act }" is complete here although B is never declared.
    bool declareState(const NameToken& name, int line) override {
        return note("state " + text(name), line);
    }
    bool declareSubState(const NameToken& name, const NameToken& superName, int line) override {
        return note("state " + text(name) + " : " + text(superName), line);
    }
    bool declareSuperState(const NameToken& name, int line) override {
        return note("super " + text(name), line);
    }
    bool declareSubSuperState(const NameToken& name, const NameToken& superName,
                              int line) override {
        return note("super " + text(name) + " : " + text(superName), line);
    }
    bool addTransition(const NameToken& event, const NameToken& nextState, int line) override {
        return note("transition " + text(event) + " " + text(nextState), line);
    }
    void addAction(const NameToken& action, int line) override {
        note("action " + text(action), line);
    }
    // Recorded like the others, so the tests can require that it comes exactly once and last,
    // after a syntax error too.
    void finish() override { note("finish"); }

  private:
    // Makes a string of its own, since the scanner and the input are gone by the time a test reads
    // the calls.
    static std::string text(const NameToken& name) { return std::string(name.text); }
    bool note(std::string call, int line = 0) {
        if (line != 0)
            call += " @" + std::to_string(line);
        calls.push_back(std::move(call));
        return true;
    }
};

class RecordedDiagnostics final : public DiagnosticSink {
  public:
    std::vector<Diagnostic> syntaxErrors;
    // Runs parallel to syntaxErrors: entry 0 is the text of error 0. The copy is made during the
    // report, so it stays readable after parse has destroyed the scanner.
    std::vector<std::string> texts;
    void report(const Diagnostic& diagnostic) override {
        // Other kinds of diagnostics are dropped, so the number of entries is the number of syntax
        // errors.
        if (diagnostic.kind != DiagnosticKind::SyntaxError)
            return;
        syntaxErrors.push_back(diagnostic);
        texts.emplace_back(diagnostic.text);
    }
};

// Must be new for each parse, because both recorders only append.
struct Parse {
    bool complete = false; // through the closing "}" and the end of the input
    RecordedActions actions;
    RecordedDiagnostics diagnostics;
};

// Fills the caller's result in place. Input, scanner and parser live only during this call, so
// whatever the tests read afterwards has to be held in result.
void parse(const std::string& text, Parse& result) {
    TextModeInput input(readText(text));
    Scanner scanner(input, result.diagnostics);
    Parser parser(scanner, result.actions, result.diagnostics);
    // The end of the input is looked for only if the description was complete, so input after a
    // syntax error is not parsed further. "{ A * } B" passes the first half and fails in the
    // second.
    result.complete = parser.parseDescription() && parser.parseEndOfInput();
}

struct FormCase {
    const char* name;
    const char* text;
    std::vector<std::string> calls; // "finish" closes every list
};

void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

class Forms : public ::testing::TestWithParam<FormCase> {};

// The calls must match in number, order and line, with none besides those listed, and no syntax
// error may be reported even where the parse is complete.
TEST_P(Forms, HandOnEachItemOnceComplete) {
    const FormCase& c = GetParam();
    Parse result;
    parse(c.text, result);
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.diagnostics.syntaxErrors.empty());
    std::vector<std::string> expected = c.calls;
    // Every form ends with this call, so the cases leave it out of their lists.
    expected.push_back("finish");
    EXPECT_EQ(result.actions.calls, expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Grammar, Forms, ::testing::Values(
    FormCase{"EmptyDescription", "{}", {}},
    FormCase{"HeaderItemsInAnyOrderAndRepeated",
     "Header a.h\nInitial S\nContext C\nFSMName M\nHeader b.h\n{ }",
     {"header a.h @1", "initial S @2", "context C", "fsmName M", "header b.h @5"}},
    FormCase{"KeywordsInEverySpelling", "FSMNAME M fsmname N FsmName O context C INITIAL S header h { }",
     {"fsmName M", "fsmName N", "fsmName O", "context C", "initial S @1", "header h @1"}},
    FormCase{"VersionLineThroughItsLineFeed", "Version 1.2 // kept\nFSMName M\n{ }",
     {"version Version 1.2 // kept\n", "fsmName M"}},
    // A plain head is declared once the body's first token is read: on that token's line.
    FormCase{"StateDeclaredOnTheLineOfItsBody", "{\nA\n*\n}", {"state A @3"}},
    FormCase{"EveryHeadForm", "{ (P) * (Q) : P * A : Q * B * }",
     {"super P @1", "super Q : P @1", "state A : Q @1", "state B @1"}},
    FormCase{"TransitionWithOneAction", "{ A e B act }", {"state A @1", "transition e B @1", "action act @1"}},
    FormCase{"TransitionWithActionLists", "{ A { e B { } f A { x y x } * } }",
     {"state A @1", "transition e B @1", "transition f A @1", "action x @1", "action y @1", "action x @1"}},
    FormCase{"LinesOfEachCall", "{ A {\n e\n B {\n x\n } } }",
     {"state A @1", "transition e B @3", "action x @4"}}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ErrorCase {
    const char* name;
    const char* text;
    std::string found; // the text of a name or version line found; empty for other tokens
    int line, column;
    // One bit for each kind of token that could have come at that place. The whole set is
    // compared, so a bit too many fails the case just as a missing one does.
    std::uint32_t expected;
    // The innermost list still open. In "{ A { e B { x * } } }" three lists are open at the
    // asterisk, and ACTION_LIST is expected. A transition written without braces opens none of its
    // own, so "{ A e B }" reports STATE_LIST.
    OpenConstruct open;
    std::vector<std::string> calls; // handed on before the error
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// One error is reported and parsing ends there. What was complete before it has been handed on,
// and an item cut short has not: "{ A }" declares nothing, because a plain state is declared only
// once its body begins.
TEST_P(Errors, StopAtTheFirstTokenThatCannotContinue) {
    const ErrorCase& c = GetParam();
    Parse result;
    parse(c.text, result);
    EXPECT_FALSE(result.complete);
    // An assertion, because the lines below read entry 0 of both lists.
    ASSERT_EQ(result.diagnostics.syntaxErrors.size(), 1u);
    const Diagnostic& error = result.diagnostics.syntaxErrors[0];
    EXPECT_EQ(result.diagnostics.texts[0], c.found);
    EXPECT_EQ(error.place.line, c.line);
    EXPECT_EQ(error.place.firstColumn, c.column);
    EXPECT_EQ(error.expected, c.expected);
    EXPECT_EQ(error.openConstruct, c.open);
    std::vector<std::string> expected = c.calls;
    // finish is expected after an error as well, even for empty input, where it is the only call.
    expected.push_back("finish");
    EXPECT_EQ(result.actions.calls, expected);
}

// What may come before the opening brace. The set is the same at the very start and after a
// finished item such as "FSMName M", since header items come in any order and may repeat.
constexpr std::uint32_t headerOrBrace =
    EXPECT_HEADER_KEYWORD | EXPECT_VERSION_LINE | EXPECT_OPEN_BRACE;
// What may come between two states: a name begins a plain state, a parenthesis a super state, and
// the brace closes the list.
constexpr std::uint32_t headOrEnd = EXPECT_NAME | EXPECT_OPEN_PAREN | EXPECT_CLOSE_BRACE;
// What may follow a plain state's name: a colon before its super state, or a body, which is a
// single transition beginning with its event's name, a list in braces, or an asterisk for no
// transitions.
constexpr std::uint32_t afterHead =
    EXPECT_COLON | EXPECT_NAME | EXPECT_OPEN_BRACE | EXPECT_ASTERISK;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Grammar, Errors, ::testing::Values(
    ErrorCase{"EmptyInput", "", "", 1, 1, headerOrBrace, OpenConstruct::NONE, {}},
    ErrorCase{"NameWithoutKeyword", "FSMName M Door { }", "Door", 1, 11, headerOrBrace,
     OpenConstruct::NONE, {"fsmName M"}},
    ErrorCase{"KeywordWithoutName", "Context { }", "", 1, 9, EXPECT_NAME, OpenConstruct::NONE, {}},
    ErrorCase{"EndInsideTheStateList", "{\n A *\n", "", 3, 1, headOrEnd, OpenConstruct::STATE_LIST,
     {"state A @2"}},
    ErrorCase{"HeadWithoutBody", "{ A }", "", 1, 5, afterHead, OpenConstruct::STATE_LIST, {}},
    ErrorCase{"SuperStateUnclosed", "{ (P * }", "", 1, 6, EXPECT_CLOSE_PAREN,
     OpenConstruct::STATE_LIST, {}},
    ErrorCase{"SuperStateWithoutName", "{ () * }", "", 1, 4, EXPECT_NAME, OpenConstruct::STATE_LIST,
     {}},
    ErrorCase{"ColonWithoutSuperState", "{ A : * }", "", 1, 7, EXPECT_NAME,
     OpenConstruct::STATE_LIST, {}},
    ErrorCase{"EventWithoutNextState", "{ A { e } }", "", 1, 9, EXPECT_NAME,
     OpenConstruct::TRANSITION_LIST, {"state A @1"}},
    ErrorCase{"TransitionWithoutActions", "{ A e B }", "", 1, 9, EXPECT_NAME | EXPECT_OPEN_BRACE,
     OpenConstruct::STATE_LIST, {"state A @1", "transition e B @1"}},
    ErrorCase{"StarInsideActions", "{ A { e B { x * } } }", "", 1, 15,
     EXPECT_NAME | EXPECT_CLOSE_BRACE, OpenConstruct::ACTION_LIST,
     {"state A @1", "transition e B @1", "action x @1"}},
    ErrorCase{"ParenthesisForAnEvent", "{ A { ( } }", "", 1, 7,
     EXPECT_NAME | EXPECT_ASTERISK | EXPECT_CLOSE_BRACE, OpenConstruct::TRANSITION_LIST,
     {"state A @1"}},
    ErrorCase{"KeywordAsAnEvent", "{ A { Context B } }", "", 1, 7,
     EXPECT_NAME | EXPECT_ASTERISK | EXPECT_CLOSE_BRACE, OpenConstruct::TRANSITION_LIST,
     {"state A @1"}},
    ErrorCase{"VersionLineAmongStates", "{ A * Version 2\n}", "Version 2\n", 1, 7, headOrEnd,
     OpenConstruct::STATE_LIST, {"state A @1"}},
    ErrorCase{"TokenAfterTheClosingBrace", "{ A * } B", "B", 1, 9, EXPECT_END_OF_INPUT,
     OpenConstruct::NONE, {"state A @1"}}
), [](const auto& info) { return std::string(info.param.name); });
// clang-format on

} // namespace
