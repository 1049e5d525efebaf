// The server's features called in process on annotated descriptions: "^" is where the request
// points, "[[...]]" what the answer must name.
#include "feature_support.h"

#include <gtest/gtest.h>

using namespace fsm2cpp;

namespace {

// A name is hit from its first character to just behind its last, so `^Powered` and `Powered^`
// both find it. Where a state has two heads, as in the case with `(^Powered)`, the second one
// leads to the first.
TEST(Definition, FromEveryKindOfStateMentionToTheFirstHead) {
    struct Case {
        const char* what;
        const char* source;
    } cases[] = {
        {"the Initial name", "Initial Cl^osed\n{\n  [[Closed]] { open Closed {} }\n}\n"},
        {"a next state, at its end", "{\n  [[Closed]] { open Closed^ {} }\n}\n"},
        {"the head itself", "{\n  [[Clo^sed]] { open Closed {} }\n}\n"},
        {"a super state after ':'", "{\n  ([[Powered]]) { }\n  Closed : Pow^ered { }\n}\n"},
        {"a name before ')'", "{\n  ([[Powered^]]) { }\n  Closed : Powered { }\n}\n"},
        {"a name right after '('", "{\n  ([[Powered]]) { }\n  (^Powered) { }\n}\n"},
        {"past the end of the line", "Initial Closed\n{\n  [[Closed]] { o^\n}\n"},
    };
    for (const Case& test : cases) {
        FeatureFixture fixture(test.source);
        // "past the end": the position names a character far beyond the line's end.
        ProtocolPosition position = fixture.source.point();
        if (std::string(test.what) == "past the end of the line")
            position = {0, 400};
        Json answer = fixture.at(definition, position);
        EXPECT_EQ(answer, Json({{"uri", fixture.uri}, {"range", fixture.range()}})) << test.what;
    }
}

TEST(Definition, NothingWhereNoStateIsNamed) {
    for (const char* source : {
             "Initial Closed\n{\n  Closed { op^en Closed {} }\n}\n", // an event
             "{\n  Closed { open Closed { Clo^sed } }\n}\n",         // an action
             "Initial Closed\n{\n ^ Closed { }\n}\n",                // blanks
             "FSMName D^oor\n{\n}\n",                                // the machine's name
             "Initial Nowhere^\n{\n}\n",                             // never declared
             "{\n  A { e B {} }\n  /* Clo^sed */\n}\n",              // a comment
         }) {
        FeatureFixture fixture(source);
        // The answer is a JSON null, not an empty list. The action in the second source is spelled
        // like the state `Closed` and still gives nothing: the role at the place decides, not the
        // spelling.
        EXPECT_EQ(fixture.atPoint(definition), nullptr) << source;
    }
}

TEST(References, OneKindOfNameAndTheDeclarationOnlyWhenAsked) {
    FeatureFixture fixture("Initial $state[[Off]]\n{\n"
                           "  Opened { $event[[Off]] $state[[Of^f]] { } }\n"
                           "  $head[[Off]] { on Opened { $action[[Off]] } }\n}\n");
    std::vector<Json> expected;
    for (const ProtocolRange& range : fixture.source.ranges("state"))
        expected.push_back(toJson(range));
    std::vector<Json> withHead = expected;
    // The head is the last of the state's mentions in this text, so appending it keeps the text
    // order; the lists are compared element by element.
    withHead.push_back(fixture.range("head"));
    EXPECT_EQ(
        rangesOf(fixture.atPoint(references, "", {{"context", {{"includeDeclaration", true}}}})),
        withHead);
    EXPECT_EQ(
        rangesOf(fixture.atPoint(references, "", {{"context", {{"includeDeclaration", false}}}})),
        expected);
    // No context is sent here, and the request must be answered all the same. The event is hit at
    // its start and the action at its end, just behind the last character.
    EXPECT_EQ(rangesOf(fixture.at(references, fixture.source.range("event").start)),
              std::vector<Json>{fixture.range("event")});
    EXPECT_EQ(rangesOf(fixture.at(references, fixture.source.range("action").end)),
              std::vector<Json>{fixture.range("action")});
}

} // namespace

namespace {

TEST(DocumentSymbols, StateRangesReachFromTheHeadToTheEndOfItsBlock) {
    FeatureFixture fixture("FSMName Door\n{\n"
                           "  $powered[[($pname[[Powered]]) {\n    cut Off {}\n  }]]\n"
                           "  $off[[$oname[[Off]] : Powered {\n    on Off {}\n  }]]\n}\n");
    Json symbols = fixture.call(documentSymbols);
    // `Off` is written beside `Powered` but must appear as its child, because it names it as its
    // super state. The machine's name is a symbol of its own at the top, not the parent of the
    // states.
    ASSERT_EQ(labelsOf(symbols), (std::vector<std::string>{"Door", "Powered"}));
    const Json& powered = symbols[1];
    // The whole range of a super state starts at its opening parenthesis, while the selection
    // holds the bare name without the parentheses.
    EXPECT_EQ(powered["range"], fixture.range("powered"));
    EXPECT_EQ(powered["selectionRange"], fixture.range("pname"));
    ASSERT_EQ(powered["children"].size(), 1u);
    EXPECT_EQ(powered["children"][0]["range"], fixture.range("off"));
    EXPECT_EQ(powered["children"][0]["selectionRange"], fixture.range("oname"));
}

TEST(Rename, EditsEveryMentionOfTheKindAtThePosition) {
    // The unmarked `Off` before the next state is an event and the one in the inner braces an
    // action; an edit of either would fail the comparison.
    FeatureFixture fixture("Initial [[Off]]\n{\n  [[Off]] { Off [[Of^f]] { Off } }\n}\n");
    Json edit = fixture.atPoint(rename, "", {{"newName", "Dead"}});
    std::vector<Json> expected;
    for (const ProtocolRange& range : fixture.source.ranges())
        expected.push_back(toJson(range));
    EXPECT_EQ(rangesOf(edit["changes"][fixture.uri]), expected);
    for (const Json& change : edit["changes"][fixture.uri])
        EXPECT_EQ(change["newText"], "Dead");
}

TEST(Hover, AStateShowsWhatItDoesOnEachEventWithItsSuperStates) {
    FeatureFixture fixture("{\n  (Powered) { cut Off { stop } }\n"
                           "  [[Clo^sed]] : Powered { open Closed { } }\n  Off { }\n}\n");
    Json answer = fixture.atPoint(hover);
    EXPECT_EQ(answer["range"], fixture.range());
    // The state's own events come first, then the inherited ones with the super state they come
    // from. An empty action list reads "no action".
    EXPECT_EQ(answer["contents"]["value"],
              "**Closed**: state, sub state of `Powered`\n\non each event:\n"
              "- `open` → `Closed`, no action\n- `cut` → `Off`, stop (from `Powered`)");
}

} // namespace

namespace {

// Each mark name stands once, as `range()` demands, though `Off` and `stopMotor` occur more than
// once: the request needs a single mention to point at. Every name has one role in this text,
// which the word replacement in the test below relies on.
const char* const doorForRenames = "FSMName Door\nContext DoorControl\nInitial Closed\n{\n"
                                   "  (Powered) { cut $state[[Off]] { $action[[stopMotor]] } }\n"
                                   "  Closed : Powered { open Opening { startMotor } }\n"
                                   "  Opening : Powered { $event[[done]] Closed { stopMotor } }\n"
                                   "  Off { on Closed { } }\n}\n";

// A rename that fsmcheck would answer with a new error is refused with that error, before any
// edit; the reason names the finding as fsmcheck reports it on the renamed text.
TEST(Rename, RefusedWhenFsmcheckWouldReportAnErrorOnTheResult) {
    struct Case {
        const char* mark;
        std::string newName;
        const char* code; // of the error fsmcheck reports; null: the rename goes ahead
    } cases[] = {
        {"event", "NULL", "name-collision"}, // a macro of <stddef.h>
        {"action", "NULL", "name-collision"},
        {"event", "SetState", "name-collision"}, // the machine class's member
        {"event", "FSMError", "name-collision"},
        {"event", "Door", "name-collision"},                 // the machine's name
        {"action", "DoorControl", "name-collision"},         // the context class's name
        {"state", std::string(16400, 'L'), "scanner-limit"}, // longer than the scanner's window
        {"state", "NULL", nullptr},      // a state's name is no C++ name of its own
        {"action", "GetState", nullptr}, // compiles, with a warning: not refused
        {"event", "arrive", nullptr},
    };
    FeatureFixture fixture(doorForRenames);
    for (const Case& test : cases) {
        // Cut to 20 characters, since one of the new names is 16400 letters long and would flood
        // the messages.
        std::string label = std::string(test.mark) + " -> " + test.newName.substr(0, 20);
        Json params = {{"newName", test.newName}};
        ProtocolPosition position = fixture.source.range(test.mark).start;
        if (test.code == nullptr) {
            EXPECT_TRUE(fixture.at(rename, position, params).contains("changes")) << label;
            continue;
        }
        // The expected reason: the first error of the code on the renamed text.
        std::string renamed = fixture.source.text();
        std::string old = renamed.substr(fixture.source.rangeOffsets(test.mark).begin,
                                         fixture.source.rangeOffsets(test.mark).end -
                                             fixture.source.rangeOffsets(test.mark).begin);
        // Builds the renamed text without the server, by replacing each whole word equal to the
        // old name. That gives the same text as a rename as long as the name has one role; were
        // `Off` an event as well, this would change too much.
        for (std::size_t at = 0; (at = renamed.find(old, at)) != std::string::npos;) {
            // Reading one place behind the last character is allowed: a string gives "\0" there,
            // which is not alphanumeric. The casts keep `isalnum` from getting a negative value
            // for bytes above 127.
            bool whole = (at == 0 || !isalnum(static_cast<unsigned char>(renamed[at - 1]))) &&
                         !isalnum(static_cast<unsigned char>(renamed[at + old.size()]));
            if (whole)
                renamed.replace(at, old.size(), test.newName);
            // Goes on behind the replacement, so a new name that contains the old one is not found
            // again: with `NULL` put in at 10, the search continues at 14.
            at += whole ? test.newName.size() : old.size();
        }
        std::string expected;
        for (const Finding& finding : checkText(renamed, CheckOptions{}).findings)
            if (finding.codeName == test.code && finding.severity == Severity::ERROR) {
                expected = "renamed to '" + test.newName +
                           "', fsmcheck would report: " + finding.message + " [" + test.code + "]";
                break;
            }
        // Guards the table itself: without such a finding `expected` would stay empty, and the
        // comparison below would blame the rename for it.
        ASSERT_FALSE(expected.empty()) << label << ": fsmcheck reports no " << test.code;
        try {
            fixture.at(rename, position, params);
            ADD_FAILURE() << label << ": not refused";
        } catch (const RequestError& error) {
            EXPECT_EQ(error.code, REQUEST_FAILED) << label;
            EXPECT_EQ(error.message, expected) << label;
        }
    }
}

} // namespace

namespace {

// The labels keep the order of the answer, so the cases check it too: `stop` from the nearer `T`
// comes before `cut` from `S`. `reset` is absent there because `A` handles it itself.
std::vector<std::string> completionsAt(const char* source) {
    FeatureFixture fixture(source);
    return labelsOf(fixture.atPoint(completion));
}

TEST(Completion, OffersWhatMayStandAtThePosition) {
    using Labels = std::vector<std::string>;
    // All five are expected even behind `Ini`, so the answer is not narrowed to the letters
    // already typed.
    const Labels keywords = {"FSMName", "Context", "Initial", "Header", "Version"};
    struct Case {
        const char* what;
        const char* source;
        Labels expected;
    } cases[] = {
        {"a next state: concrete states, declared anywhere",
         "{\n  (S) { }\n  A : S { e ^ }\n  B { }\n}\n",
         {"A", "B"}},
        {"a next state being typed", "{\n  (S) { }\n  A : S { e B^ x }\n  B { }\n}\n", {"A", "B"}},
        {"after Initial: concrete states", "Initial ^\n{\n  (S) { }\n  A : S { }\n}\n", {"A"}},
        {"after ':': super states", "{\n  (S) { }\n  (T) : S { }\n  A : ^ { }\n}\n", {"S", "T"}},
        {"heads after a syntax error count",
         "{\n  A { e ^ }\n  B { ) }\n  C { }\n  (D) { }\n}\n",
         {"A", "B", "C"}},
        {"a derived state's event: the super states' events it does not handle",
         "{\n  (S) { cut A {} reset A {} }\n  (T) : S { stop A {} }\n"
         "  A : T { reset A {}\n    ^ }\n}\n",
         {"stop", "cut"}},
        {"after a transition with one action",
         "{\n  (S) { cut A {} }\n  A : S { e A x ^ }\n}\n",
         {"cut"}},
        {"after a transition's action list",
         "{\n  (S) { cut A {} }\n  A : S { e A { x } ^ }\n}\n",
         {"cut"}},
        {"a state without a super state has no events to inherit", "{\n  A { ^ }\n}\n", {}},
        {"an action", "{\n  A { e A { x y } f A { ^ } }\n}\n", {"x", "y"}},
        {"the header", "FSMName D\n^\n{\n}\n", keywords},
        {"a keyword being typed", "FSMName D\nIni^\n{\n}\n", keywords},
        {"after FSMName: a name of one's own", "FSMName ^\n{\n}\n", {}},
        {"in a block comment", "FSMName D\n/* ^ */\n{\n}\n", {}},
        {"at the end of a line comment", "FSMName D\n// a note^\n{\n}\n", {}},
        {"after a block comment", "FSMName D\n/* a note */^\n{\n}\n", keywords},
        {"in a version line", "Version 1.^0\n{\n}\n", {}},
        {"at the end of a version line", "Version 1.0^\n{\n}\n", {}},
        {"past a syntax error", "{\n  A { ) }\n  B { e ^ }\n}\n", {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(completionsAt(test.source), test.expected) << test.what;
}

TEST(Completion, ItemsSayWhatTheyAre) {
    FeatureFixture fixture("{\n  (S) { cut A {} }\n  A : S { ^ }\n}\n");
    // The whole answer is compared, so an extra or missing field fails as well. 23 and 7 are the
    // protocol's completion kinds for an event and a class.
    EXPECT_EQ(fixture.atPoint(completion),
              Json::parse(R"([{"label": "cut", "kind": 23, "detail": "inherited from S"}])"));
    FeatureFixture states("{\n  (S) { }\n  A : S { e ^ }\n}\n");
    EXPECT_EQ(states.atPoint(completion),
              Json::parse(R"([{"label": "A", "kind": 7, "detail": "state"}])"));
}

} // namespace
