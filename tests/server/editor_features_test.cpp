// The features editors show beside the text, in process on annotated descriptions: semantic
// tokens (whole and as edits), folding ranges, highlights, workspace symbols, hovers on actions
// and the machine, and the inlay hints after derived states' heads.
#include "feature_support.h"

#include "analysis/analysis.h"
#include "format/format.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace fsm2cpp;

namespace {

// A name's position in this list is the number a token carries for its type, so the order must be
// that of the numbers the server writes: 3 reads as "class". The same names label the marks in the
// annotated sources.
const std::vector<std::string> tokenTypes = {
    "keyword", "namespace", "type", "class", "interface", "event", "function", "string", "comment"};

// A decoded semantic token: its range on one line, its type's name and its modifiers.
struct Colour {
    ProtocolRange range;
    std::string type;
    std::uint32_t modifiers;
    bool operator==(const Colour& other) const {
        return range == other.range && type == other.type && modifiers == other.modifiers;
    }
};

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
    return out << colour.range << ' ' << colour.type << '/' << colour.modifiers;
}

// Undoes the protocol's relative coding: five numbers for a token, with its place counted from the
// token before. The colours keep the order of the data, so the comparisons check that order too.
std::vector<Colour> decode(const Json& data) {
    std::vector<Colour> colours;
    ProtocolPosition at;
    // Written as `i + 4 < size` and not with a subtraction: the size is unsigned, and for empty
    // data `size - 5` would wrap to a huge number. Fewer than five numbers left at the end are
    // dropped.
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
        int deltaLine = data[i], deltaStart = data[i + 1], length = data[i + 2];
        // The start step counts from the previous token while the line stays the same, and from
        // the line's beginning otherwise. For `FSMName Door`, (0, 0, 7) gives 0:0 to 0:7 and (0,
        // 8, 4) gives 0:8 to 0:12; a following (1, 2, 3) would start at 1:2, not at 1:10.
        at = {at.line + deltaLine, deltaLine == 0 ? at.character + deltaStart : deltaStart};
        colours.push_back({{at, {at.line, at.character + length}},
                           tokenTypes.at(data[i + 3].get<std::size_t>()),
                           data[i + 4].get<std::uint32_t>()});
    }
    return colours;
}

// The colours the marks ask for: each range named by its type, "declared" for a declaration.
std::vector<Colour> expectedColours(const Annotations& source, PositionEncoding encoding) {
    std::vector<Colour> colours;
    // A mark's name is the modifier and the type run together: `declaredclass` asks for class with
    // modifiers 1, `class` for the same type with 0. Marks named by a type that is missing from
    // tokenTypes are not looked up, so they would be ignored without a word.
    for (const std::string& type : tokenTypes)
        for (const char* modifier : {"", "declared"})
            for (const ProtocolRange& range : source.ranges(modifier + type, encoding))
                colours.push_back({range, type, *modifier ? 1u : 0u});
    // The marks were gathered type by type, while the tokens come in text order. Tokens do not
    // overlap, so no two starts are equal and comparing the starts alone settles the order.
    std::sort(colours.begin(), colours.end(),
              [](const Colour& a, const Colour& b) { return a.range.start < b.range.start; });
    return colours;
}

TEST(SemanticTokens, EveryNameByItsRoleKeywordsCommentsAndVersionText) {
    const char* source =
        "$keyword[[FSMName]] $namespace[[Door]]\n"
        "$keyword[[Context]] $type[[DoorControl]] $comment[[// the context]]\n"
        "$keyword[[Initial]] $class[[Closed]]\n"
        "$keyword[[Header]] $string[[door.h]]\n"
        "$keyword[[Version]] $string[[1.0 \"é😀\"]]\n"
        "{\n"
        "  ($declaredinterface[[Powered]]) { $event[[cut]] $class[[Off]] { } }\n"
        "  $declaredclass[[Closed]] : $interface[[Powered]] {\n"
        "    $event[[open]] $class[[Nowhere]] { $function[[startMotor]] } $comment[[/* ok */]]\n"
        "  }\n"
        "  $declaredclass[[Off]] { }\n"
        "}\n";
    // The version text sets the encodings apart: `1.0 "é😀"` is 12 units long in UTF-8 and 9 in
    // UTF-16. Each round needs its own fixture, whose empty cache makes the numbering of results
    // start at "1" again.
    for (PositionEncoding encoding : {PositionEncoding::UTF8, PositionEncoding::UTF16}) {
        FeatureFixture fixture(source, encoding);
        Json answer = fixture.callText(semanticTokensFull);
        EXPECT_EQ(decode(answer["data"]), expectedColours(fixture.source, encoding));
        EXPECT_EQ(answer["resultId"], "1");
    }
}

// Tokens of 255 bytes or more keep their places apart from the tokens themselves.
TEST(SemanticTokens, LongNamesAndVersionTextsKeepTheirRanges) {
    // Both texts are 300 bytes long, and the steps between tokens grow large as well: on the third
    // line the name starts at 2 and `e` at 305, a step of 303. The comment behind the second long
    // name shows whether the count still holds there.
    const std::string name = "L" + std::string(299, 'o');
    const std::string source = "$keyword[[Version]] $string[[" + std::string(300, 'v') +
                               "]]\n{\n  $declaredclass[[" + name + "]] { $event[[e]] $class[[" +
                               name + "]] { } } $comment[[// after]]\n}\n";
    FeatureFixture fixture(source, PositionEncoding::UTF16);
    EXPECT_EQ(decode(fixture.callText(semanticTokensFull)["data"]),
              expectedColours(fixture.source, PositionEncoding::UTF16));
}

// A "/*" without its "*/" on the line is no comment: fsm2cpp reads "*" there, which ends the
// parse, and nothing of it is coloured as a comment.
TEST(SemanticTokens, AnUnclosedCommentIsNoComment) {
    FeatureFixture fixture("{\n  $declaredclass[[A]] { $event[[e]] $class[[A]] /* note\n  }\n}\n");
    EXPECT_EQ(decode(fixture.callText(semanticTokensFull)["data"]),
              expectedColours(fixture.source, PositionEncoding::UTF16));
}

TEST(SemanticTokens, TokensAfterASyntaxErrorKeepTheirKeywordsOnly) {
    // The `)` ends the parse, so `B` and `X` behind it are expected without a colour, though they
    // stand where names stand, while `Initial` is still a keyword.
    FeatureFixture fixture("$keyword[[FSMName]] $namespace[[D]]\n{\n  $declaredclass[[A]] { ) }\n"
                           "  B { }\n}\n$keyword[[Initial]] X\n");
    EXPECT_EQ(decode(fixture.callText(semanticTokensFull)["data"]),
              expectedColours(fixture.source, PositionEncoding::UTF16));
}

// Applies a delta's edits to the data they were made against.
Json applyEdits(Json data, const Json& edits) {
    std::vector<std::uint32_t> numbers = data.get<std::vector<std::uint32_t>>();
    // Starts and counts refer to the old numbers, so the edits are made from the last to the
    // first: with edits at 5 and 20, changing 20 first leaves 5 where it was. This needs edits in
    // ascending order that do not overlap.
    for (auto at = edits.rbegin(); at != edits.rend(); ++at) {
        std::size_t start = (*at)["start"], count = (*at)["deleteCount"];
        std::vector<std::uint32_t> inserted = (*at)["data"].get<std::vector<std::uint32_t>>();
        numbers.erase(numbers.begin() + long(start), numbers.begin() + long(start + count));
        numbers.insert(numbers.begin() + long(start), inserted.begin(), inserted.end());
    }
    return numbers;
}

TEST(SemanticTokens, DeltaEditsTurnTheLastTokensIntoTheNewOnes) {
    const std::string before = "{\n  A { e A { x } }\n  B { f A { } }\n}\n";
    const std::string after = "{\n  A { e A { x y } }\n  (S) { }\n  B : S { f A { } }\n}\n";
    FeatureFixture first(before);
    Json full = first.callText(semanticTokensFull);
    FeatureFixture second(after);
    // The cache filled by the first call is what ties the two fixtures together; without this copy
    // `second` would have no result "1" to make its edits against.
    second.cache = first.cache; // the same document, a later version
    Json delta = second.callText(semanticTokensDelta, {{"previousResultId", full["resultId"]}});
    EXPECT_EQ(delta["resultId"], "2");
    // The texts differ in three places, the action `y`, the block of `S` and the `: S` after `B`,
    // and one edit must span them all.
    ASSERT_EQ(delta["edits"].size(), 1u);
    FeatureFixture fresh(after);
    EXPECT_EQ(applyEdits(full["data"], delta["edits"]), fresh.callText(semanticTokensFull)["data"]);

    // The same version again: no edit. A result id that is not the last: the whole again.
    Json same = second.callText(semanticTokensDelta, {{"previousResultId", "2"}});
    EXPECT_EQ(same["edits"], Json::array());
    Json whole = second.callText(semanticTokensDelta, {{"previousResultId", "1"}});
    EXPECT_EQ(whole["data"], fresh.callText(semanticTokensFull)["data"]);
}

std::vector<std::pair<int, int>> foldedLines(const Json& ranges, const char* kind = nullptr) {
    std::vector<std::pair<int, int>> lines;
    // The equality holds when no kind is asked for and none is there, or one is asked for and one
    // is there. It must come before the second test, since looking up an absent key in a constant
    // object is not defined.
    for (const Json& range : ranges)
        if ((kind == nullptr) == !range.contains("kind") &&
            (kind == nullptr || range["kind"] == kind))
            lines.push_back({range["startLine"], range["endLine"]});
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(FoldingRanges, TheStateListBlocksActionListsAndComments) {
    FeatureFixture fixture("FSMName D\n"       // 0
                           "// a comment\n"    // 1
                           "// of two lines\n" // 2
                           "{\n"               // 3
                           "  // two line\n"   // 4
                           "  // comments\n"   // 5
                           "  A {\n"           // 6
                           "    e A {\n"       // 7
                           "      x\n"         // 8
                           "    }\n"           // 9
                           "    f A { } }\n"   // 10
                           "  B { g A { } }\n" // 11
                           "  // alone\n"      // 12
                           "}\n");             // 13
    Json ranges = fixture.call(foldingRanges);
    // The closing brace's line stays in sight when the brace starts it.
    EXPECT_EQ(foldedLines(ranges), (std::vector<std::pair<int, int>>{{3, 12}, {6, 10}, {7, 8}}));
    EXPECT_EQ(foldedLines(ranges, "comment"), (std::vector<std::pair<int, int>>{{1, 2}, {4, 5}}));
}

TEST(FoldingRanges, BlocksStillFoldAfterASyntaxError) {
    FeatureFixture fixture("{\n  A {\n    e ) {}\n  }\n  B {\n    f B {}\n  }\n}\n");
    EXPECT_EQ(foldedLines(fixture.call(foldingRanges)),
              (std::vector<std::pair<int, int>>{{0, 6}, {1, 2}, {4, 5}}));
}

TEST(DocumentHighlight, HeadsAreWrittenOtherStateMentionsRead) {
    FeatureFixture fixture("Initial $read[[A]]\n{\n  $write[[A]] { e $read[[A^]] { A } }\n"
                           "  B : S { A $read[[A]] {} }\n}\n");
    std::vector<std::pair<Json, int>> expected;
    // 2 and 3 are the protocol's numbers for a read and a write highlight.
    for (const char* kind : {"read", "write"})
        for (const ProtocolRange& range : fixture.source.ranges(kind))
            expected.push_back({toJson(range), std::string(kind) == "read" ? 2 : 3});
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        return std::make_pair(a.first["start"]["line"], a.first["start"]["character"]) <
               std::make_pair(b.first["start"]["line"], b.first["start"]["character"]);
    });
    std::vector<std::pair<Json, int>> highlighted;
    for (const Json& highlight : fixture.atPoint(documentHighlight))
        highlighted.push_back({highlight["range"], highlight["kind"]});
    EXPECT_EQ(highlighted, expected);
    // An event's mentions are plain text.
    FeatureFixture events("{\n  A { [[e^]] A {} }\n  B { [[e]] A {} }\n}\n");
    Json answer = events.atPoint(documentHighlight);
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0], Json({{"range", toJson(events.source.ranges()[0])}, {"kind", 1}}));
}

TEST(WorkspaceSymbols, StatesAndMachinesOfEveryOpenDocumentByTheirLetters) {
    OpenDocuments documents;
    Annotations door(
        "FSMName [[Door]]\n{\n  ([[DoorPowered]]) { }\n  [[Opened]] : DoorPowered { }\n"
        "  [[Closed]] { }\n}\n");
    Annotations lamp("FSMName [[Lamp]]\n{\n  [[Dark]] { }\n}\n");
    documents["file:///door.fsm"] =
        std::make_unique<Document>(door.text(), PositionEncoding::UTF16);
    documents["file:///lamp.fsm"] =
        std::make_unique<Document>(lamp.text(), PositionEncoding::UTF16);
    auto names = [&](const char* query) {
        std::vector<std::string> found = labelsOf(workspaceSymbols({{"query", query}}, documents));
        std::sort(found.begin(), found.end());
        return found;
    };
    // The query's letters must occur in the name in their order, not side by side, and case does
    // not count: `dp` fits DoorPowered but not Opened, where no p follows the d. `OPD` fits both,
    // while Closed has no p. An empty query fits every name.
    EXPECT_EQ(names("dp"), (std::vector<std::string>{"DoorPowered"}));
    EXPECT_EQ(names("OPD"), (std::vector<std::string>{"DoorPowered", "Opened"}));
    EXPECT_EQ(names(""), (std::vector<std::string>{"Closed", "Dark", "Door", "DoorPowered", "Lamp",
                                                   "Opened"}));
    Json opened = workspaceSymbols({{"query", "Opened"}}, documents);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Json({{"name", "Opened"},
                               {"kind", 5},
                               {"location", locationOf("file:///door.fsm", door.ranges()[2])},
                               {"containerName", "DoorPowered"}}));
}

TEST(Hover, AnActionShowsTheTransitionsThatCallIt) {
    FeatureFixture fixture("Context Ctl\n{\n  A { e B { [[lo^g]] } f A { x log } }\n"
                           "  B { g A log }\n}\n");
    Json answer = fixture.atPoint(hover);
    EXPECT_EQ(answer["range"], fixture.range());
    EXPECT_EQ(answer["contents"]["value"], "**log**: action of `Ctl`, called on:\n"
                                           "- `e` in `A` → `B`\n- `f` in `A` → `A`\n"
                                           "- `g` in `B` → `A`");
}

TEST(Hover, TheMachineNameSummarisesTheMachine) {
    FeatureFixture fixture("FSMName [[Do^or]]\nContext Ctl\nInitial B\n{\n  (S) { e A {} }\n"
                           "  A : S { f B {} g A {} }\n  B { e A {} }\n}\n");
    // `e` is handled in `S` and in `B` but counts once among the events. The transitions are those
    // written down, one in `S`, two in `A` and one in `B`; the `e` that `A` inherits is not
    // counted again.
    EXPECT_EQ(fixture.atPoint(hover)["contents"]["value"],
              "**Door**: state machine, context `Ctl`, starts in `B`\n\n"
              "2 states, 1 super state, 3 events, 4 transitions");
}

TEST(InlayHints, AfterEachDerivedHeadTheTransitionsItInherits) {
    // `S` and `B` name no super state and get no hint. The `b` of `T` hides that of `S`, so it
    // counts once for `A`. The points stand right behind the super state's name, where the hint is
    // expected.
    FeatureFixture fixture("{\n  (S) { a A {} b A {} c A {} }\n"
                           "  (T) : S$t^ { b A {} d A {} }\n"
                           "  A : T$a^ { a A {} }\n"
                           "  (U) : T$u^ { }\n"
                           "  B { }\n}\n");
    Json all = fixture.call(inlayHints, {{"range",
                                          {{"start", {{"line", 0}, {"character", 0}}},
                                           {"end", {{"line", 99}, {"character", 0}}}}}});
    std::vector<std::pair<Json, std::string>> hints;
    for (const Json& hint : all)
        hints.push_back({hint["position"], hint["label"]});
    // T inherits a and c from S; A inherits b and d from T, c from S; U inherits 4.
    EXPECT_EQ(hints, (std::vector<std::pair<Json, std::string>>{
                         {toJson(fixture.source.point("t")), "2 inherited transitions"},
                         {toJson(fixture.source.point("a")), "3 inherited transitions"},
                         {toJson(fixture.source.point("u")), "4 inherited transitions"}}));
    Json visible = fixture.call(inlayHints, {{"range",
                                              {{"start", {{"line", 3}, {"character", 0}}},
                                               {"end", {{"line", 3}, {"character", 20}}}}}});
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0]["label"], "3 inherited transitions");
}

} // namespace

namespace {

// The text with the edits made; positions in UTF-16.
std::string applied(const std::string& text, const Json& edits) {
    // One table of the unchanged text serves all the edits, since their positions refer to that
    // text and not to what an earlier edit left.
    LineTable lines(text, PositionEncoding::UTF16);
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> spans;
    for (const Json& edit : edits)
        spans.emplace_back(lines.offsetOf(positionOf(edit["range"]["start"])),
                           lines.offsetOf(positionOf(edit["range"]["end"])), edit["newText"]);
    // Sorted by offset and then replaced from the last span to the first, so the offsets still to
    // be used stay valid.
    std::sort(spans.begin(), spans.end());
    std::string result = text;
    for (auto at = spans.rbegin(); at != spans.rend(); ++at)
        result.replace(std::get<0>(*at), std::get<1>(*at) - std::get<0>(*at), std::get<2>(*at));
    return result;
}

std::string fsmfmt(const std::string& text) {
    return formatText(analyze(text), text).text;
}

TEST(Formatting, TheLayoutOfFsmfmtByEditsOfTheLinesThatChange) {
    const std::string text = "FSMName Door\nContext DoorControl\nInitial Closed\n{\n"
                             "  Closed {\n    open Opened { startMotor }\n  }\n"
                             "  Opened {close   Closed {}\n  }\n}\n";
    for (bool crLf : {false, true}) {
        // In the CR LF round a "\n" found at `at` gets a "\r" before it and moves to `at + 1`, so
        // the search steps on by 2. A step of 1 would find the same line end again and never
        // finish.
        std::string written = text;
        if (crLf)
            for (std::size_t at = 0; (at = written.find('\n', at)) != std::string::npos; at += 2)
                written.insert(at, "\r");
        FeatureFixture fixture(written);
        Json edits = fixture.call(formatting);
        EXPECT_EQ(applied(written, edits), fsmfmt(written)) << crLf;
        // One line differs; nothing else is touched.
        ASSERT_EQ(edits.size(), 1u) << edits;
        EXPECT_EQ(edits[0]["range"]["start"], Json({{"line", 7}, {"character", 0}}));
        EXPECT_EQ(edits[0]["range"]["end"], Json({{"line", 8}, {"character", 0}}));
        EXPECT_EQ(edits[0]["newText"], crLf ? "  Opened {\r\n    close Closed { }\r\n"
                                            : "  Opened {\n    close Closed { }\n");
    }
    FeatureFixture formatted(fsmfmt(text));
    EXPECT_EQ(formatted.call(formatting), Json::array());
}

TEST(Formatting, ADescriptionThatDoesNotParseIsRefused) {
    FeatureFixture fixture("FSMName Door\n{\n  A { e ) }\n}\n");
    for (auto feature : {formatting, rangeFormatting}) {
        try {
            fixture.call(feature, {{"range",
                                    {{"start", {{"line", 0}, {"character", 0}}},
                                     {"end", {{"line", 3}, {"character", 0}}}}}});
            ADD_FAILURE() << "formatted";
        } catch (const RequestError& error) {
            EXPECT_EQ(error.code, REQUEST_FAILED);
            // The 32 characters end inside the word after the place, so the rest of the message
            // may vary. The place counts from 1: 3:9 is the `)` on the third line.
            EXPECT_EQ(error.message.substr(0, 32), "not formatted: door.fsm:3:9: err")
                << error.message;
        }
    }
}

// A range formats the whole header or state blocks it touches, and nothing else.
TEST(Formatting, ARangeFormatsTheBlocksItTouches) {
    const std::string text = "FSMName  Door\n{\n  A {  e B {}\n  }\n  B { f A {} }\n"
                             "  C {  g A {}  }\n}\n";
    FeatureFixture fixture(text);
    auto formattedWith = [&](int startLine, int endLine) {
        Json range = {{"start", {{"line", startLine}, {"character", 2}}},
                      {"end", {{"line", endLine}, {"character", 3}}}};
        return applied(text, fixture.call(rangeFormatting, {{"range", range}}));
    };
    EXPECT_EQ(formattedWith(2, 2), "FSMName  Door\n{\n  A {\n    e B { }\n  }\n"
                                   "  B { f A {} }\n  C {  g A {}  }\n}\n");
    EXPECT_EQ(formattedWith(4, 5), "FSMName  Door\n{\n  A {  e B {}\n  }\n"
                                   "  B {\n    f A { }\n  }\n  C {\n    g A { }\n  }\n}\n");
    EXPECT_EQ(formattedWith(0, 0), "FSMName Door\n{\n  A {  e B {}\n  }\n  B { f A {} }\n"
                                   "  C {  g A {}  }\n}\n");
    EXPECT_EQ(formattedWith(0, 6), fsmfmt(text));
}

} // namespace
