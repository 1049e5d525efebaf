// The server's features called in process on annotated descriptions: "^" is where the request
// points, "[[...]]" what the answer must name.
#include "feature_support.h"

#include <gtest/gtest.h>

using namespace fsm2cpp;

namespace {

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
    withHead.push_back(fixture.range("head"));
    EXPECT_EQ(
        rangesOf(fixture.atPoint(references, "", {{"context", {{"includeDeclaration", true}}}})),
        withHead);
    EXPECT_EQ(
        rangesOf(fixture.atPoint(references, "", {{"context", {{"includeDeclaration", false}}}})),
        expected);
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
    ASSERT_EQ(labelsOf(symbols), (std::vector<std::string>{"Door", "Powered"}));
    const Json& powered = symbols[1];
    EXPECT_EQ(powered["range"], fixture.range("powered"));
    EXPECT_EQ(powered["selectionRange"], fixture.range("pname"));
    ASSERT_EQ(powered["children"].size(), 1u);
    EXPECT_EQ(powered["children"][0]["range"], fixture.range("off"));
    EXPECT_EQ(powered["children"][0]["selectionRange"], fixture.range("oname"));
}

TEST(Rename, EditsEveryMentionOfTheKindAtThePosition) {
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
    EXPECT_EQ(answer["contents"]["value"],
              "**Closed**: state, sub state of `Powered`\n\non each event:\n"
              "- `open` → `Closed`, no action\n- `cut` → `Off`, stop (from `Powered`)");
}

} // namespace
