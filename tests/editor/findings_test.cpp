// fsmcheck's findings as the editor layer gives them, and the language server's diagnostics and
// the playground's marks checked to be exactly those values on a set of descriptions.
#include "editor/features.h"
#include "playground/session.h"
#include "server/features.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace fsm2cpp;

namespace {

// Runs the checker on small state machine descriptions and compares its findings at three levels.
// The first three tests pin the editor findings themselves: spans under both encodings, fixes,
// notes and the lookup by range. The last two take editorFindings as the reference and walk the
// server's JSON and the playground's findings beside it, index by index, over the texts that
// descriptions() returns. Order and number must therefore agree as well as content, and a change
// in editorFindings moves the expected values of both comparisons.
const std::string head = "FSMName Door\nContext DoorControl\nHeader door_control.h\nInitial A\n";

// Puts a carriage return before every line feed, so "a\nb" becomes "a\r\nb". A carriage return
// already there is kept, so CR LF comes out as CR CR LF.
std::string withCrLf(const std::string& text) {
    std::string crLf;
    for (char c : text)
        crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crLf;
}

// Gives the first finding with this code, or null when there is none. The pointer leads into the
// vector passed in, so callers hold that vector in a named variable for as long as they use the
// result.
const EditorFinding* findingOf(const std::vector<EditorFinding>& findings, const char* code) {
    for (const EditorFinding& finding : findings)
        if (finding.code == code)
            return &finding;
    return nullptr;
}

TEST(EditorFindings, SpansInLinesAndInCodeUnitsOfEitherEncoding) {
    // "é" is two bytes and one UTF-16 unit, "😀" four bytes and two units.
    std::string text = head + "{\n  A { /*é😀*/ go Bb {} }\n  B { back A {} }\n}\n";
    std::size_t bytes = text.find("Bb");
    // The column in bytes from the start of the line: rfind gives the line feed before "Bb", and
    // the extra 1 steps over it. Here that is 20, of which the two characters in the comment take
    // 6 bytes.
    int column = int(bytes - text.rfind('\n', bytes) - 1);
    int line = 5;
    CheckResult result = checkText(text, CheckOptions{});
    struct Case {
        PositionEncoding encoding;
        // For UTF-16 it is 3: "é" takes one unit fewer than its bytes and "😀" two fewer, which
        // moves the expected column from 20 to 17.
        std::size_t units; // fewer than the bytes before "Bb"
    } cases[] = {{PositionEncoding::UTF8, 0}, {PositionEncoding::UTF16, 3}};
    for (const Case& test : cases) {
        LineTable lines(text, test.encoding);
        std::vector<EditorFinding> findings = editorFindings(result, lines, LineEnds::LINE_FEED);
        const EditorFinding* finding = findingOf(findings, "undeclared-state");
        ASSERT_NE(finding, nullptr);
        int character = column - int(test.units);
        EXPECT_EQ(finding->span.range, (ProtocolRange{{line, character}, {line, character + 2}}));
        // from and to count from the start of the whole text, not of the line. Since head is
        // ASCII, the same difference of units applies to them as to the column.
        EXPECT_EQ(finding->span.from, bytes - test.units);
        EXPECT_EQ(finding->span.to, bytes - test.units + 2);
        // A place counts lines from 1, while the protocol range counts from 0.
        EXPECT_EQ(finding->place.line, line + 1);
    }
}

TEST(EditorFindings, FixesWriteTheTextsLineEndsAndNotesHaveTheirOwnSpans) {
    // The description has no Header line, which brings up missing-header, and its CR LF ends are
    // what the inserted text has to follow.
    std::string text = withCrLf("FSMName D\nContext C\n{\n  A { go A {} }\n}\n");
    Snapshot snapshot(text, PositionEncoding::UTF16);
    std::vector<EditorFinding> findings = editorFindings(snapshot);
    const EditorFinding* missing = findingOf(findings, "missing-header");
    ASSERT_NE(missing, nullptr);
    ASSERT_FALSE(missing->fixes.empty());
    std::string inserted = missing->fixes[0].edits.at(0).newText;
    EXPECT_NE(inserted.find("\r\n"), std::string::npos) << inserted;
    // The same findings and line table with the line ends given outright: the edit's text must
    // follow the argument here, not the CR LF of the snapshot's text.
    std::vector<EditorFinding> asLineFeeds =
        editorFindings(snapshot.findings(), snapshot.lines(), LineEnds::LINE_FEED);
    const EditorFinding* asWritten = findingOf(asLineFeeds, "missing-header");
    ASSERT_NE(asWritten, nullptr);
    EXPECT_EQ(asWritten->fixes[0].edits.at(0).newText.find('\r'), std::string::npos);

    // Two transitions on the same event in one state: the finding sits on one place and its single
    // note on another, so the note needs a span of its own.
    Snapshot twice(head + "{\n  A {\n    go A {}\n    go A { x }\n  }\n}\n",
                   PositionEncoding::UTF16);
    std::vector<EditorFinding> twiceFindings = editorFindings(twice);
    const EditorFinding* duplicate = findingOf(twiceFindings, "duplicate-transition");
    ASSERT_NE(duplicate, nullptr);
    ASSERT_EQ(duplicate->notes.size(), 1u);
    const EditorNote& note = duplicate->notes[0];
    // The note's range must be what spanOf derives from the note's own place, and the next check
    // shows that it was not copied from the finding.
    EXPECT_EQ(note.span.range, spanOf(twice.lines(), note.place).range);
    EXPECT_FALSE(note.span.range == duplicate->span.range);
}

TEST(EditorFindings, FixableFindingsAreThoseWithFixesThatMeetTheRange) {
    Snapshot snapshot(head + "{\n  A { go Bb {} }\n  B { back A {} }\n  C { }\n}\n",
                      PositionEncoding::UTF16);
    std::vector<EditorFinding> all = editorFindings(snapshot);
    const EditorFinding* undeclared = findingOf(all, "undeclared-state");
    ASSERT_NE(undeclared, nullptr);
    ASSERT_FALSE(undeclared->fixes.empty());
    // Asks with the finding's own range, so at least that finding has to come back. Others may
    // meet the range too, but each one returned must carry a fix.
    std::vector<EditorFinding> atIt = fixableFindings(snapshot, undeclared->span.range);
    ASSERT_FALSE(atIt.empty());
    for (const EditorFinding& finding : atIt)
        EXPECT_FALSE(finding.fixes.empty()) << finding.code;
    // The range covers just the first character of the FSMName line, which no fixable finding of
    // this text meets, though the text does have some elsewhere.
    EXPECT_TRUE(fixableFindings(snapshot, {{0, 0}, {0, 1}}).empty());
}

// The descriptions the comparisons run on: findings of many codes, with notes and fixes,
// characters beyond ASCII and both line ends; and the repository's own descriptions.
std::vector<std::string> descriptions() {
    std::vector<std::string> texts = {
        head + "{\n  A { /*é😀*/ go Bb {} }\n  B { back A {} }\n}\n",
        "Context C\nHeader c.h\n{\n  A { go A {} }\n}\n",
        "FSMName D\nHeader c.h\n{\n  A { go A {} }\n}\n",
        "FSMName D\nContext C\n{\n  A { go A {} }\n}\n",
        head + "{\n  A { /*é😀*/ delete A {} }\n  B { delete A {} }\n}\n",
        head + "{\n  A { /*é😀*/ go.on A {} }\n}\n",
        head + "{\n  A {\n    go A {}\n    go A { x }\n  }\n}\n",
        head + "{\n  A { /*é😀*/ go A {} ; }\n}\n",
        "FSMName Door\n" + head + "{\n  A { go A {} }\n}\n",
        head + "{\n  A {\n    go A {}\n  B { go A {} }\n}\n",
        head + "{\n  A { /*é😀*/ concept A {} }\n}\n",
        head + "{\n  é A { go A {} }\n}\n",
    };
    for (const char* folder : {"examples", "tests/programs/fsm2cpp/golden", "tests/dotgen"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 std::string(SOURCE_DIRECTORY) + "/" + folder))
            if (entry.path().extension() == ".fsm") {
                // Binary mode keeps the file's line ends as they are stored, so the offsets are
                // those of the real bytes.
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                texts.push_back(text.str());
            }
    // The count is taken before the loop, because the loop appends to the same vector and would
    // never reach a size read afresh each time. The result is every text once as written, followed
    // by every text once more through withCrLf.
    std::size_t written = texts.size();
    for (std::size_t i = 0; i < written; ++i)
        texts.push_back(withCrLf(texts[i]));
    return texts;
}

// Builds the protocol's form of a range. The JSON library reads a braced list of pairs that start
// with a string as an object, so the nesting of the braces matters.
Json rangeJson(const ProtocolRange& range) {
    return {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
            {"end", {{"line", range.end.line}, {"character", range.end.character}}}};
}

TEST(EditorFindings, AreTheServersDiagnosticsInEitherEncoding) {
    const std::string uri = "file:///tmp/editor-test/door.fsm";
    std::size_t compared = 0;
    for (const std::string& text : descriptions())
        for (PositionEncoding encoding : {PositionEncoding::UTF8, PositionEncoding::UTF16}) {
            Snapshot snapshot(text, encoding);
            std::vector<EditorFinding> findings = editorFindings(snapshot);
            Json diagnostics = diagnosticsOf(snapshot, uri);
            // Has to stop the test on a mismatch, since the loop below indexes both lists with one
            // counter.
            ASSERT_EQ(diagnostics.size(), findings.size()) << text;
            for (std::size_t i = 0; i < findings.size(); ++i) {
                const EditorFinding& finding = findings[i];
                const Json& diagnostic = diagnostics[i];
                EXPECT_EQ(diagnostic["range"], rangeJson(finding.span.range)) << text;
                // The protocol's numbers for severity: 1 is an error and 2 a warning.
                EXPECT_EQ(diagnostic["severity"], finding.severity == Severity::ERROR ? 1 : 2);
                EXPECT_EQ(diagnostic["code"], finding.code);
                EXPECT_EQ(diagnostic["message"], finding.message);
                // Starts as an empty array, not as the default null, so that a finding without
                // notes compares equal to the empty array used below when the diagnostic has no
                // such member.
                Json related = Json::array();
                for (const EditorNote& note : finding.notes)
                    related.push_back(
                        {{"location", {{"uri", uri}, {"range", rangeJson(note.span.range)}}},
                         {"message", note.message}});
                EXPECT_EQ(diagnostic.value("relatedInformation", Json::array()), related);
                ++compared;
            }
        }
    // Without a floor the test would pass on no findings at all. Each finding counts twice, once
    // per encoding.
    EXPECT_GT(compared, 40u);
}

std::string locus(const SourcePlace& place) {
    return std::to_string(place.line) + ":" + std::to_string(std::max(place.firstColumn, 1)) + ":";
}

void expectSameSpan(const EditorSpan& shown, const EditorSpan& expected, const std::string& text) {
    EXPECT_EQ(shown.from, expected.from) << text;
    EXPECT_EQ(shown.to, expected.to) << text;
    EXPECT_EQ(shown.range, expected.range) << text;
}

TEST(EditorFindings, AreThePlaygroundsMarksInUtf16) {
    std::size_t compared = 0;
    for (const std::string& text : descriptions()) {
        // UTF-16 is the one encoding compared here, and LINE_FEED is asked for even on the CR LF
        // copies, so the session's edits must hold the line ends that this choice gives.
        LineTable lines(text, PositionEncoding::UTF16);
        std::vector<EditorFinding> findings =
            editorFindings(checkText(text, CheckOptions{}), lines, LineEnds::LINE_FEED);
        // A new session for each text, so nothing from an earlier description can reach the
        // findings compared.
        PlaygroundSession session;
        session.update(text, false);
        const std::vector<PageFinding>& shown = session.findings();
        ASSERT_EQ(shown.size(), findings.size()) << text;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const EditorFinding& expected = findings[i];
            const PageFinding& page = shown[i];
            expectSameSpan(page.finding.span, expected.span, text);
            // The line of text is put together here from the finding's parts, so a change in the
            // page's wording or punctuation fails even when the finding itself is right.
            EXPECT_EQ(page.text, locus(expected.place) + " " +
                                     (expected.severity == Severity::ERROR ? "error" : "warning") +
                                     ": " + expected.message + " [" + expected.code + "]");
            ASSERT_EQ(page.finding.notes.size(), expected.notes.size());
            ASSERT_EQ(page.noteTexts.size(), expected.notes.size());
            for (std::size_t n = 0; n < expected.notes.size(); ++n) {
                expectSameSpan(page.finding.notes[n].span, expected.notes[n].span, text);
                EXPECT_EQ(page.noteTexts[n],
                          locus(expected.notes[n].place) + " note: " + expected.notes[n].message);
            }
            // Fixes and their edits are matched by position, so both sizes are asserted before the
            // loops index into them.
            ASSERT_EQ(page.finding.fixes.size(), expected.fixes.size());
            for (std::size_t f = 0; f < expected.fixes.size(); ++f) {
                EXPECT_EQ(page.finding.fixes[f].title, expected.fixes[f].title);
                ASSERT_EQ(page.finding.fixes[f].edits.size(), expected.fixes[f].edits.size());
                for (std::size_t e = 0; e < expected.fixes[f].edits.size(); ++e) {
                    expectSameSpan(page.finding.fixes[f].edits[e].span,
                                   expected.fixes[f].edits[e].span, text);
                    EXPECT_EQ(page.finding.fixes[f].edits[e].newText,
                              expected.fixes[f].edits[e].newText);
                }
            }
            ++compared;
        }
    }
    // Each finding counts once here, against twice in the comparison with the server, hence the
    // lower floor.
    EXPECT_GT(compared, 20u);
}

} // namespace
