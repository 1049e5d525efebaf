// fsmcheck's text and JSON forms, in process: where the caret lands under tabs, UTF-8 and
// control bytes, and how a long line is cut around the place.
#include "check/render.h"
#include "programs/fsmcheck/json_report.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using namespace fsm2cpp;

namespace {

// A result with one finding at the place on the text's line.
CheckResult oneFinding(std::string text, SourcePlace place, Severity severity = Severity::ERROR) {
    // The place isn't checked against the text, so a test may point past a line's end or past the
    // last line. The code name and the message are fixed, which is why the expected strings below
    // all read "text [undeclared-state]".
    CheckResult result;
    result.text = std::move(text);
    Finding finding;
    finding.severity = severity;
    finding.codeName = "undeclared-state";
    finding.place = place;
    finding.message = "text";
    result.findings.push_back(finding);
    return result;
}

std::string blanks(std::size_t count) {
    return std::string(count, ' ');
}

// The source line and the caret line that the text form shows for the finding.
std::string shown(const CheckResult& result) {
    // The first line, with the file, the place and the message, is dropped so that the cases spell
    // out only the source line and the caret line. Were there no line feed at all, npos + 1 would
    // wrap to 0 and the whole text would come back, which still fails the comparison.
    std::string text = renderText(result, "f", RenderOptions{});
    return text.substr(text.find('\n') + 1);
}

} // namespace

// A place is a line, a first column and a last column, counted in bytes from 1 with the last one
// included. In the plain case 'Nowhere' takes bytes 6 to 12, so a caret and six tildes stand under
// its seven letters.
TEST(RenderText, CaretUnderThePlaceWhateverStandsBeforeIt) {
    struct Case {
        const char* what;
        std::string line;
        SourcePlace place;
        // Both lines are spelled out in full, since the caret is right only against the line as
        // shown, not as written. With "\tgo\tX" the first tab fills columns 0 to 7, "go" takes 8
        // and 9, and the second tab runs on to 16: X is byte 5 of the source but has 16 blanks
        // before it. In the control byte case "<0d>" takes four columns for one byte, so 7 columns
        // precede X.
        std::string expected;
    } cases[] = {
        {"plain",
         "  go Nowhere {}\n",
         {1, 6, 12},
         "    1 |   go Nowhere {}\n      |      ^~~~~~~\n"},
        {"tab to the next multiple of 8",
         "\tgo\tX {}\n",
         {1, 5, 5},
         "    1 | " + blanks(8) + "go" + blanks(6) + "X {}\n      | " + blanks(16) + "^\n"},
        {"tab after text",
         "ab\tX\n",
         {1, 4, 4},
         "    1 | ab" + blanks(6) + "X\n      | " + blanks(8) + "^\n"},
        // The two bytes of an "\xc3\xa9" take one column.
        {"UTF-8 before the place",
         "\xc3\xa9t\xc3\xa9 X\n",
         {1, 7, 7},
         "    1 | \xc3\xa9t\xc3\xa9 X\n      | " + blanks(4) + "^\n"},
        {"control byte as <XX>",
         "a\rb X\n",
         {1, 5, 5},
         "    1 | a<0d>b X\n      | " + blanks(7) + "^\n"},
        {"place past the line's end",
         "ab\n",
         {1, 5, 4},
         "    1 | ab\n      | " + blanks(4) + "^\n"},
        {"empty place", "ab\n", {1, 2, 1}, "    1 | ab\n      |  ^\n"},
    };
    // The comparison is exact, so blanks added at the end of either line fail too. An empty place,
    // whose last column is before its first, still gets one caret.
    for (const Case& c : cases)
        EXPECT_EQ(shown(oneFinding(c.line, c.place)), c.expected) << c.what;
}

TEST(RenderText, LocusSeverityCodeAndNotes) {
    CheckResult result = oneFinding("A\nB\n", {2, 1, 1}, Severity::WARNING);
    result.findings[0].notes.push_back({{1, 1, 1}, "declared here"});
    EXPECT_EQ(renderText(result, "door.fsm", RenderOptions{}),
              "door.fsm:2:1: warning: text [undeclared-state]\n"
              "    2 | B\n"
              "      | ^\n"
              "door.fsm:1:1: note: declared here\n"
              "    1 | A\n"
              "      | ^\n");
}

// "\33" is the escape character in octal. The expected text pins where each colour starts and
// stops: the brackets around the code stay plain while the code takes the severity's colour, and
// the margin and the source line carry no colour.
TEST(RenderText, ColoursAsGccDoes) {
    CheckResult result = oneFinding("A\n", {1, 1, 1});
    result.findings[0].notes.push_back({{1, 1, 1}, "here"});
    RenderOptions colour;
    colour.colour = true;
    EXPECT_EQ(renderText(result, "f", colour),
              "\33[01m\33[Kf:1:1:\33[m\33[K \33[01;31m\33[Kerror:\33[m\33[K text "
              "[\33[01;31m\33[Kundeclared-state\33[m\33[K]\n"
              "    1 | A\n"
              "      | \33[01;32m\33[K^\33[m\33[K\n"
              "\33[01m\33[Kf:1:1:\33[m\33[K \33[01;36m\33[Knote:\33[m\33[K here\n"
              "    1 | A\n"
              "      | \33[01;32m\33[K^\33[m\33[K\n");
}

// A line number wider than five digits widens the margin of both lines.
TEST(RenderText, MarginAsWideAsTheLineNumber) {
    std::string text(123456, '\n');
    text += "X\n";
    EXPECT_EQ(shown(oneFinding(text, {123457, 1, 1})), "123457 | X\n       | ^\n");
}

// Every finding and note shows its own line: lines long and short, empty, the last with or
// without a line feed, a line past the text's end (shown empty), and notes on earlier lines.
TEST(RenderText, EachPlaceShowsItsLine) {
    for (bool finalFeed : {true, false}) {
        std::vector<std::string> lines;
        std::string text;
        for (int i = 0; i < 300; ++i) {
            // 7 and 150 share no factor, so the first 150 lines take each length from 0 to 149
            // once, and none is long enough to be cut. The letter changes from line to line, so
            // showing a neighbour's text by mistake fails the test.
            lines.push_back(std::string(static_cast<std::size_t>(i * 7 % 150), 'a' + i % 26));
            text += lines.back() + "\n";
        }
        lines.push_back(finalFeed ? "" : "end");
        text += lines.back();
        CheckResult result = oneFinding(text, {1, 1, 1});
        result.findings.clear();
        // Each finding at one line, with notes on the line before and on the first line.
        for (int number = 302; number >= 1; number -= 3) {
            Finding finding = oneFinding("", {number, 1, 1}).findings[0];
            finding.notes.push_back({{number - 1, 1, 1}, "note"});
            finding.notes.push_back({{1, 1, 1}, "note"});
            result.findings.push_back(finding);
        }
        // No two findings share a line, so the sorted order is fixed. Each finding's notes then
        // jump back to earlier lines before the next finding moves forward, so a renderer that
        // only ever steps forward through the text would fail.
        std::sort(result.findings.begin(), result.findings.end(),
                  [](const Finding& a, const Finding& b) { return a.place.line < b.place.line; });
        std::string expected;
        // Builds the expected text for one place without the renderer's help. Each column is 1, so
        // the caret comes straight after the margin.
        auto locus = [&](int number, const char* what) {
            std::size_t index = static_cast<std::size_t>(number - 1);
            std::string line = index < lines.size() ? lines[index] : "";
            std::string margin = std::to_string(number);
            // The subtraction is unsigned and holds for numbers of up to five digits; here they
            // reach 302.
            margin = std::string(5 - margin.size(), ' ') + margin;
            expected += "f:" + std::to_string(number) + ":1: " + what + "\n" + margin + " | " +
                        line + "\n      | ^\n";
        };
        for (const Finding& finding : result.findings) {
            locus(finding.place.line, "error: text [undeclared-state]");
            for (const FindingNote& note : finding.notes)
                locus(note.place.line, "note: note");
        }
        EXPECT_EQ(renderText(result, "f", RenderOptions{}), expected) << finalFeed;
    }
}

// A line of 512 bytes, 300 + 1 + 211, is shown whole. A longer one keeps up to 160 bytes on each
// side of the place, with "..." only on a side where something was cut. After a cut in front, the
// caret moves right by those three dots: 3 + 160 = 163.
TEST(RenderText, LongLineShownAsThePartAroundThePlace) {
    struct Case {
        const char* what;
        std::size_t before;
        std::size_t after;
        std::string expected;
    } cases[] = {
        {"512 bytes: whole", 300, 211,
         "    1 | " + std::string(300, ' ') + "X" + std::string(211, ' ') + "\n      | " +
             std::string(300, ' ') + "^\n"},
        {"cut on both sides", 1000, 1000,
         "    1 | ..." + std::string(160, ' ') + "X" + std::string(160, ' ') + "...\n      | " +
             std::string(163, ' ') + "^\n"},
        {"cut after only", 10, 1000,
         "    1 | " + std::string(10, ' ') + "X" + std::string(160, ' ') + "...\n      | " +
             std::string(10, ' ') + "^\n"},
        {"cut before only", 1000, 10,
         "    1 | ..." + std::string(160, ' ') + "X" + std::string(10, ' ') + "\n      | " +
             std::string(163, ' ') + "^\n"},
    };
    for (const Case& c : cases) {
        std::string line = std::string(c.before, ' ') + "X" + std::string(c.after, ' ') + "\n";
        // X follows the blanks before it, and columns count from 1.
        int column = static_cast<int>(c.before) + 1;
        EXPECT_EQ(shown(oneFinding(line, {1, column, column})), c.expected) << c.what;
    }
    // A tab in the window counts from the window's start.
    std::string tabbed = std::string(1000, 'a') + "\tX" + std::string(1000, 'b') + "\n";
    // The window starts 160 bytes before X, so it holds 159 letters and then the tab. Counted from
    // there the tab goes from column 159 to 160, a single blank; counted from the line's start it
    // would go from 1000 to 1008 and take eight.
    EXPECT_EQ(shown(oneFinding(tabbed, {1, 1002, 1002})),
              "    1 | ..." + std::string(159, 'a') + " X" + std::string(160, 'b') + "...\n" +
                  "      | " + blanks(163) + "^\n");
}

TEST(RenderJson, EveryFieldOfAFindingAndItsNotes) {
    CheckResult result = oneFinding("A B\n", {1, 3, 3}, Severity::WARNING);
    result.findings[0].notes.push_back({{1, 1, 1}, "note"});
    // Parsed values are compared, so the order of keys and the spacing don't matter, but a field
    // added, lost or renamed fails. A note has no file or severity of its own.
    EXPECT_EQ(nlohmann::json::parse(renderJson(result, "a.fsm")), nlohmann::json::parse(R"([{
        "file": "a.fsm", "line": 1, "column": 3, "end_column": 3, "severity": "warning",
        "code": "undeclared-state", "message": "text",
        "notes": [{"line": 1, "column": 1, "end_column": 1, "message": "note"}]}])"));
}

// An empty place, where something is missing, has an empty span: it ends before it starts.
TEST(RenderJson, AnEmptyPlaceHasAnEmptySpan) {
    nlohmann::json all = nlohmann::json::parse(renderJson(oneFinding("ab\n", {1, 3, 2}), "f"));
    EXPECT_EQ(all[0]["column"], 3);
    EXPECT_EQ(all[0]["end_column"], 2);
}

TEST(RenderJson, SeveralFilesInOneArrayAndBytesThatAreNotUtf8) {
    JsonReport report;
    // A report with nothing added must still be a valid array.
    EXPECT_EQ(report.text(), "[]\n");
    // The byte 0xff never occurs in UTF-8, and JSON text must be UTF-8, so it comes out as the
    // replacement character U+FFFD, the three bytes ef bf bd expected below.
    report.add(oneFinding("A\n", {1, 1, 1}), "a\xff.fsm");
    // The array holds findings, not files: a result without findings adds no element, which makes
    // the size 2 after three calls.
    report.add(CheckResult{}, "empty.fsm");
    report.add(oneFinding("A\n", {1, 1, 1}), "b.fsm");
    nlohmann::json all = nlohmann::json::parse(report.text());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["file"], "a\xef\xbf\xbd.fsm");
    EXPECT_EQ(all[1]["file"], "b.fsm");
}
