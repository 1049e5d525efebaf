// The formatter's layout on small descriptions, where each case shows one rule, and its
// guarantees over generated descriptions and the repository's own, checked in the process.
#include "check/render.h"
#include "format/format.h"
#include "format/unified_diff.h"
#include "fsmfmt_oracle.h"
#include "support/random_machines.h"
#include "support/repository_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

using namespace fsm2cpp;

namespace {

// Runs the two steps of formatting, analysis and then layout, on the same text. A description that
// is refused fails the test through a non-fatal check, so the caller still gets the outcome's text
// back and its own comparison runs too.
std::string format(const std::string& raw) {
    Analysis analysis = analyze(raw);
    FormatOutcome outcome = formatText(analysis, raw);
    EXPECT_TRUE(outcome.formatted) << raw;
    return outcome.text;
}

// A case's name for the test's name: its description's words, capitalised and joined.
std::string caseName(const char* what) {
    // GoogleTest takes only letters, digits and underscores in the name of a parameterised test,
    // and two cases of one suite may not share a name. So two descriptions must differ in more
    // than their blanks and punctuation. "CR LF line ends kept" becomes "CRLFLineEndsKept": the
    // first letter of each word is raised, and the others stay as written.
    std::string name;
    bool wordStart = true;
    for (const char* c = what; *c != '\0'; ++c) {
        // The cast matters where char is signed: a negative value passed to isalnum or toupper is
        // undefined behaviour.
        bool letterOrDigit = std::isalnum(static_cast<unsigned char>(*c)) != 0;
        if (letterOrDigit)
            name += wordStart ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        // A run of blanks or punctuation leaves this true until the next letter or digit, so "a
        // '/' before" gives "ABefore".
        wordStart = !letterOrDigit;
    }
    return name;
}

// Passed as the name generator to both instantiations below; it works for a case type that has a
// member "what" which caseName can read.
template <typename Case> std::string nameOf(const ::testing::TestParamInfo<Case>& info) {
    return caseName(info.param.what);
}

// One rule of the layout. The description in "what" becomes both the test's name and the failure
// message. The expected text must itself be canonical, since the test formats the result a second
// time and wants it unchanged.
struct LayoutCase {
    const char* what;
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by the argument's type when it prints a parameter. Without it,
// the bytes of the struct would be dumped, pointers included.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << caseName(c.what);
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// Checks two things for each case: the exact bytes of the layout, and that the layout is a fixed
// point. The second pass goes through format() again, so it also requires that the formatted text
// still parses.
TEST_P(Layout, IsTheCanonicalOne) {
    const LayoutCase& c = GetParam();
    std::string formatted = format(c.input);
    EXPECT_EQ(formatted, c.expected) << c.what;
    // Compares with the first result rather than with the expected text, so a wrong layout and an
    // unstable one are reported as separate failures.
    EXPECT_EQ(format(formatted), formatted) << c.what << ": not idempotent";
}

// A token of 255 bytes or more keeps its place apart from the token itself.
const std::string longName = "S" + std::string(299, 'x');

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, Layout, ::testing::Values(
    LayoutCase{"header items one a line, the braces on lines of their own, blocks indented",
     "FSMName Door Context Base Initial A Header base.h { A { open B { start ring } close A { } * } B e A x }",
     "FSMName Door\nContext Base\nInitial A\nHeader base.h\n{\n  A {\n    open B { start ring }\n"
     "    close A { }\n    *\n  }\n  B e A x\n}\n"},
    LayoutCase{"every form of state head and body",
     "{(G){e A a}A:G *(H):G{}B:G{\n}}",
     "{\n  (G) {\n    e A a\n  }\n  A : G *\n  (H) : G { }\n  B : G { }\n}\n"},
    LayoutCase{"a version line byte for byte, its blanks and quotes too",
     "Version  2.0 \"beta\" \t\nFSMName M {}",
     "Version  2.0 \"beta\" \t\nFSMName M\n{\n}\n"},
    LayoutCase{"a comment on a line of its own stays there, at the indent of what follows",
     "{\n// states\nA {\n      // first\n e A a\n // last\n }\n}\n// end\n",
     "{\n  // states\n  A {\n    // first\n    e A a\n    // last\n  }\n}\n// end\n"},
    LayoutCase{"a trailing comment stays trailing, aligned with its neighbours'",
     "FSMName M // name\nContext C   // context\n{ A { e A a /* one */\n long A { a b } // two\n } }",
     "FSMName M // name\nContext C // context\n{\n  A {\n    e A a          /* one */\n"
     "    long A { a b } // two\n  }\n}\n"},
    LayoutCase{"a comment between two tokens stays between them",
     "{ A { e /* why */ A a\n f A { a /* and */ b } } }",
     "{\n  A {\n    e /* why */ A a\n    f A { a /* and */ b }\n  }\n}\n"},
    LayoutCase{"a line comment inside a transition breaks it, the rest a level deeper",
     "{ A { e // why\n A a } }",
     "{\n  A {\n    e // why\n      A a\n  }\n}\n"},
    LayoutCase{"a comment between a state's head and its '{' leaves the '{' under the head",
     "{ A // why\n { e A a } B\n // note\n { f B b } }",
     "{\n  A // why\n  {\n    e A a\n  }\n  B\n  // note\n  {\n    f B b\n  }\n}\n"},
    LayoutCase{"an action list that comments break closes under the line of its '{'",
     "{ A { e A { // actions\n one // first\n two // second\n } f A // why\n { a // b\n } } }",
     "{\n  A {\n    e A { // actions\n      one // first\n      two // second\n    }\n"
     "    f A   // why\n      { a // b\n      }\n  }\n}\n"},
    LayoutCase{"a comment that starts a line keeps what follows it on its line",
     "{ A {\n /* lead */ e A a } }",
     "{\n  A {\n    /* lead */ e A a\n  }\n}\n"},
    LayoutCase{"blank lines kept between items, one at most, none after { or before }",
     "FSMName M\n\n\n\nContext C\n{\n\n A e A a\n\n\n\n B e B b\n\n}\n",
     "FSMName M\n\nContext C\n{\n  A e A a\n\n  B e B b\n}\n"},
    LayoutCase{"CR LF line ends kept", "FSMName M\r\n{ A e A a }\r\n",
     "FSMName M\r\n{\r\n  A e A a\r\n}\r\n"},
    LayoutCase{"a line comment loses its trailing blanks", "// note   \t\n{}", "// note\n{\n}\n"},
    LayoutCase{"a line comment keeps a carriage return at its end, and the blanks before it",
     "// note\r\r\n{} // end \r\r\n// last\r \t\n",
     "// note\r\r\n{\r\n} // end \r\r\n// last\r\r\n"},
    LayoutCase{"the same where the first line ends in a line feed, and in a trailing comment",
     "{\n A { e A a // one\r\r\n f A b // two\r\r\n } }",
     "{\n  A {\n    e A a // one\r\r\n    f A b // two\r\r\n  }\n}\n"},
    LayoutCase{"stray characters kept in order where they stand",
     "{ A ; e 1A a } #", "{\n  A ; e 1 A a\n} #\n"},
    LayoutCase{"two slashes that open no comment, on a last line without a line feed, stay "
               "side by side with what follows them, and no line feed comes after them",
     "{ } //", "{\n} //"},
    LayoutCase{"the same with tokens after them",
     "{ A { e B // a\t} }", "{\n  A {\n    e B // a\t} }"},
    LayoutCase{"a '/' before a '*', a '/*' that opens no comment, stays before it",
     "{ A { e A a /*\n f A b\n\n/*\n } B\n/*\n}",
     "{\n  A {\n    e A a\n    /*\n    f A b\n\n    /*\n  }\n  B /*\n}\n"},
    LayoutCase{"a stray carriage return before a line end takes a CR LF, so that it stays",
     "{ }\r", "{\n} \r\r\n"},
    LayoutCase{"a block comment never meets another on one line, which would swallow the text "
               "between them",
     "{ A { e /* a */ A\n x /* b */ } }",
     "{\n  A {\n    e /* a */ A\n      x /* b */\n  }\n}\n"},
    LayoutCase{"a trailing comment stays after its token where the line that the token would "
               "join cannot take the comment: the token starts a line",
     "FSMName M\n/* a */ context\nZzContext /* c */\n{ }",
     "FSMName M\n/* a */ context\n  ZzContext /* c */\n{\n}\n"},
    LayoutCase{"the same for an action, with a line comment after the block comment",
     "{ Q { e /* a */ Q {\n EyD /* c */ // d\n } } }",
     "{\n  Q {\n    e /* a */ Q {\n      EyD /* c */ // d\n    }\n  }\n}\n"},
    LayoutCase{"the same for a line comment that holds a '*/'",
     "{ A { e /* a */ A\n x // */ y\n } }",
     "{\n  A {\n    e /* a */ A\n      x // */ y\n  }\n}\n"},
    LayoutCase{"a token moved up keeps a trailing comment that the line can take",
     "{ A { e A\n x /* c */\n } }", "{\n  A {\n    e A x /* c */\n  }\n}\n"},
    LayoutCase{"a comment after an opening brace stays on its line",
     "{ A { /* a */ e A x } }", "{\n  A { /* a */\n    e A x\n  }\n}\n"},
    LayoutCase{"a name starting with Version on a last line without a line feed stays on it, "
               "with what follows it",
     "{ A { e   Versioned  a } }", "{\n  A {\n    e Versioned  a } }"},
    LayoutCase{"the bytes from a byte 26 on are kept",
     "{ }\n\x1a{ not read", "{\n}\n\x1a{ not read"},
    LayoutCase{"a name of 300 bytes with the comments beside it",
     "{A{e " + longName + " {a}/* c */ // t\n}" + longName + "{ f A {} // u\n}}",
     "{\n  A {\n    e " + longName + " { a } /* c */ // t\n  }\n  " + longName +
     " {\n    f A { } // u\n  }\n}\n"}
), nameOf<LayoutCase>);
// clang-format on

const std::string directiveHeader = "FSMName M\nContext C\nHeader c.h\nInitial A\n{\n  A e A a\n";

struct DirectiveCase {
    const char* what;
    std::string body; // the state list after directiveHeader
    // What follows the header in the output. The header is canonical as it stands and must come
    // through unchanged for the comparison to hold.
    std::string expected;
};

void PrintTo(const DirectiveCase& c, std::ostream* out) {
    *out << caseName(c.what);
}

// The instantiation gives these tests the prefix "Cases/", so the plain TEST further down can use
// the same suite name without a clash over the fixture class.
class DirectiveReach : public ::testing::TestWithParam<DirectiveCase> {};

// A "// fsmcheck: disable=" comment covers the line after it: the layout keeps that line's
// tokens on one line of their own, so that the comment covers the same tokens and fsmcheck
// finds the same. Without a directive, the same lines take the canonical layout.
TEST_P(DirectiveReach, CoversTheSameTokens) {
    const DirectiveCase& c = GetParam();
    std::string raw = directiveHeader + c.body;
    // Formats the text and checks the guarantees in one call. The verdict carries the output,
    // whether there was one, and in "broken" what went wrong, which is empty when every check
    // held.
    OracleVerdict verdict = checkFormatting(raw);
    EXPECT_TRUE(verdict.formatted) << c.what;
    // The exact layout is compared apart from the guarantees: a layout could keep the directive's
    // reach and still be the wrong one, or look right here and break a guarantee.
    EXPECT_EQ(verdict.output, directiveHeader + c.expected) << c.what;
    EXPECT_EQ(verdict.broken, "") << c.what;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DirectiveReach, ::testing::Values(
    DirectiveCase{"a line of two states that the canonical layout splits",
     "  // fsmcheck: disable=unreachable-state\n  B * D *\n}\n",
     "  // fsmcheck: disable=unreachable-state\n  B * D *\n}\n"},
    DirectiveCase{"the same, messy: blanks and indents change, the line stays one",
     "// fsmcheck: disable=unreachable-state\n   B   *  D\t* E*\n  F *\n}\n",
     "  // fsmcheck: disable=unreachable-state\n  B * D * E *\n  F *\n}\n"},
    DirectiveCase{"a covered line takes no token of the next line",
     "  // fsmcheck: disable=unreachable-state\n  B\n  *\n  D * }\n",
     "  // fsmcheck: disable=unreachable-state\n  B\n    *\n  D *\n}\n"},
    DirectiveCase{"a covered line with blocks, a comment and the closing brace",
     "  // fsmcheck: disable=unreachable-state,action-calls-event\n"
     "  B { e B e /* c */ } D { f D { e } } }\n",
     "  // fsmcheck: disable=unreachable-state,action-calls-event\n"
     "  B { e B e /* c */ } D { f D { e } } }\n"},
    DirectiveCase{"an empty line after a directive stays, also before a closing brace",
     "  B *\n  // fsmcheck: disable=unreachable-state\n\n}\n",
     "  B *\n  // fsmcheck: disable=unreachable-state\n\n}\n"},
    DirectiveCase{"the same before a stray character, which the directive does not cover",
     "  B\n  // fsmcheck: disable=stray-characters\n\n  ; e B a\n}\n",
     "  B\n    // fsmcheck: disable=stray-characters\n\n    ; e B a\n}\n"},
    DirectiveCase{"a directive that fsmcheck does not take covers its line all the same",
     "  // fsmcheck: disable=no-such-code\n  B * D *\n}\n",
     "  // fsmcheck: disable=no-such-code\n  B * D *\n}\n"},
    DirectiveCase{"a trailing comment is no directive",
     "  A2 * // fsmcheck: disable=unreachable-state\n  B * D *\n}\n",
     "  A2 * // fsmcheck: disable=unreachable-state\n  B *\n  D *\n}\n"},
    DirectiveCase{"an ordinary comment covers nothing",
     "  // unreachable-state\n  B * D *\n}\n",
     "  // unreachable-state\n  B *\n  D *\n}\n"}
), nameOf<DirectiveCase>);
// clang-format on

// Before the first token a directive covers the whole description: the layout is canonical.
TEST(DirectiveReach, OfTheWholeDescriptionLeavesTheLayoutCanonical) {
    // The directive stands before FSMName, the first token, so no single line is bound to it. The
    // three header items that share the next line are therefore split, one a line, as without a
    // directive.
    std::string raw = "// fsmcheck: disable=repeated-header-item\nFSMName M Context C Context D\n"
                      "Header c.h\n{ A e A a }\n";
    OracleVerdict verdict = checkFormatting(raw);
    EXPECT_EQ(verdict.output, "// fsmcheck: disable=repeated-header-item\nFSMName M\nContext C\n"
                              "Context D\nHeader c.h\n{\n  A e A a\n}\n");
    EXPECT_EQ(verdict.broken, "");
    // After the first token it covers the line after it: the repeated item stays on it.
    raw = "FSMName M\n// fsmcheck: disable=repeated-header-item\nContext C Context D\n"
          "Header c.h\n{ A e A a }\n";
    // The same directive now follows "FSMName M", so "Context C Context D" has to stay together.
    // Split, the second Context would move to a line that the directive does not cover.
    verdict = checkFormatting(raw);
    EXPECT_EQ(verdict.output, "FSMName M\n// fsmcheck: disable=repeated-header-item\n"
                              "Context C Context D\nHeader c.h\n{\n  A e A a\n}\n");
    EXPECT_EQ(verdict.broken, "");
}

TEST(NotFormatted, WhatDoesNotParse) {
    for (const std::string& raw :
         std::vector<std::string>{"", "{", "{ A }", "FSMName {}", "{ } x", "{ A e B ( }",
                                  "{ A { e B a } } }", std::string(17000, 'a') + " {}"}) {
        Analysis analysis = analyze(raw);
        FormatOutcome outcome = formatDescription(analysis);
        // The input is cut to 40 bytes here so that a failure on the 17,000-byte name stays
        // readable.
        EXPECT_FALSE(outcome.formatted) << raw.substr(0, 40);
        // A refusal carries no partial text, so the flag and the text have to agree.
        EXPECT_TRUE(outcome.text.empty());
        // Only the file name and the line are compared, because the column and the wording differ
        // from one input to the next.
        EXPECT_NE(notFormattedMessage(analysis, "d.fsm").find("d.fsm:1:"), std::string::npos);
    }
}

TEST(NotFormatted, SaysWhyInGccForm) {
    // The error is in the second line, "{ A e B ( }". Its '(' is the ninth character, hence 2:9 in
    // the message and the caret under that column in the quoted line.
    Analysis analysis = analyze("FSMName M\n{ A e B ( }\n");
    EXPECT_EQ(notFormattedMessage(analysis, "m.fsm"),
              "m.fsm:2:9: error: expected an action name or '{', found '(' [syntax-error]\n"
              "    2 | { A e B ( }\n"
              "      |         ^\n");
}

// "Undeclared" is named as a state but never given one of its own, and A has two heads. Both are
// matters of naming, not of syntax: the tokens still form a description, and that is all the
// layout needs.
TEST(Formatted, ANamingErrorDoesNotStopIt) {
    EXPECT_EQ(format("{ A : Undeclared e A a (A) * }"), "{\n  A : Undeclared e A a\n  (A) *\n}\n");
}

// Each line keeps its line feed, so joining the lines gives the text back byte for byte. "a\nb"
// gives "a\n" and "b", while "a\nb\n" gives "a\n" and "b\n". An empty text has no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        // Without a further line feed the rest of the text is the last line; otherwise the line
        // ends just after its line feed.
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The changed lines, applied to the text before, give the text after; each change is as small as
// the texts allow.
TEST(ChangedLines, TurnOneTextIntoTheOther) {
    EXPECT_TRUE(changedLines("a\nb\n", "a\nb\n").empty());
    std::vector<LineChange> one = changedLines("a\nb\nc\nd\n", "a\nb\nC\nd\n");
    ASSERT_EQ(one.size(), 1u);
    // Lines are counted from 0, so the third line, "c", has the number 2.
    EXPECT_EQ(one[0].oldFirst, 2u);
    EXPECT_EQ(one[0].oldCount, 1u);
    EXPECT_EQ(one[0].newFirst, 2u);
    EXPECT_EQ(one[0].newCount, 1u);
    // The last lines differ only in the line feed at the end. That alone has to count as a change,
    // or the diff would lose it.
    EXPECT_EQ(changedLines("a\nb", "a\nb\n").size(), 1u);

    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        std::string before = fsmtest::formatterDescription(seed, fsmtest::Layout::SCRAMBLED);
        FormatOutcome outcome = formatText(analyze(before), before);
        // Some generated descriptions do not parse and so have no second text to compare with.
        if (!outcome.formatted)
            continue;
        const std::string& after = outcome.text;
        std::vector<std::string> oldLines = linesOf(before);
        std::vector<std::string> newLines = linesOf(after);
        std::string rebuilt;
        std::size_t kept = 0;
        for (const LineChange& change : changedLines(before, after)) {
            // A change that neither removes nor adds a line would say nothing, so it is not
            // allowed.
            EXPECT_GT(change.oldCount + change.newCount, 0u);
            // Copies the unchanged lines before the change. This relies on the changes coming in
            // rising order without overlap: if one started before "kept", nothing would be copied
            // and the rebuilt text would come out wrong.
            for (; kept < change.oldFirst; ++kept)
                rebuilt += oldLines[kept];
            for (std::size_t k = 0; k < change.newCount; ++k)
                rebuilt += newLines[change.newFirst + k];
            // Steps over the old lines that the change replaces. For a pure insertion the count is
            // 0 and no old line is skipped.
            kept += change.oldCount;
        }
        for (; kept < oldLines.size(); ++kept)
            rebuilt += oldLines[kept];
        EXPECT_EQ(rebuilt, after) << seed;
    }
}

// The count of generated descriptions per layout: FSMFMT_GENERATED, or 10,000.
std::uint64_t generatedCount() {
    // A value that is not a number reads as 0. The generated test then formats nothing, and its
    // demand for more than 0 formatted descriptions fails, so such a setting cannot pass
    // unnoticed.
    const char* count = std::getenv("FSMFMT_GENERATED");
    return count != nullptr ? std::strtoull(count, nullptr, 10) : 10000;
}

// A description whose last line, without a line feed, holds a state named like a version line.
std::string versionNamedLastLine(std::uint64_t seed) {
    // Two draws decide how the text ends: a single action or a list, and with or without a block
    // comment before the last brace. That makes four possible texts. In all of them "Versioned"
    // stands on the last line, with no line feed after it.
    fsmtest::Random random(seed);
    std::string text = "FSMName M\n{\n  S0 {\n    go S0 a\n  }\n  S1 e Versioned";
    text += random.chance(50) ? " a" : " { a b }";
    text += random.chance(50) ? " /* c */ }" : " }";
    return text;
}

TEST(Guarantees, HoldForGeneratedDescriptions) {
    using fsmtest::Layout;
    std::uint64_t count = generatedCount();
    for (Layout layout : {Layout::TIDY, Layout::SCRAMBLED, Layout::HOSTILE}) {
        // Counted afresh for each layout, so one that seldom parses cannot hide behind the others.
        std::uint64_t formatted = 0;
        for (std::uint64_t seed = 0; seed < count; ++seed) {
            std::string raw = fsmtest::formatterDescription(seed, layout);
            OracleVerdict verdict = checkFormatting(raw);
            formatted += verdict.formatted;
            // Stops at the first broken guarantee instead of repeating it for thousands of seeds.
            // The layout and the seed are printed because together they generate the same
            // description again.
            ASSERT_EQ(verdict.broken, "")
                << "layout " << static_cast<int>(layout) << ", seed " << seed << ":\n"
                << raw;
        }
        // Most of them parse, so that the guarantees are tested on every construct.
        EXPECT_GT(formatted, count * 6 / 10) << static_cast<int>(layout);
    }
    // A few seeds are enough for the four possible texts. Unlike the generated descriptions above,
    // each of these has to parse.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        OracleVerdict verdict = checkFormatting(versionNamedLastLine(seed));
        EXPECT_TRUE(verdict.formatted);
        EXPECT_EQ(verdict.broken, "") << seed;
    }
}

// Lines that the layout joins after a block comment could outgrow the scanner's buffer, which
// holds such a line from its "/*" on: the layout breaks them before that.
TEST(Guarantees, HoldForLinesJoinedAfterABlockComment) {
    // The block comment opens the action list, and 4,000 actions follow, each on a line of its
    // own. Joined with single blanks they would make one line of nearly 43,000 bytes, far beyond
    // the limit checked below.
    std::string raw = "{ A { e A { /* the actions */ first";
    for (int k = 0; k < 4000; ++k)
        raw += "\n  action" + std::to_string(k);
    raw += " } } }\n";
    OracleVerdict verdict = checkFormatting(raw);
    EXPECT_TRUE(verdict.formatted);
    EXPECT_EQ(verdict.broken, "");
    // The description has just one block comment, so this finds the start of the line part that
    // counts. The length is measured from there to the next line feed, not from the start of the
    // line.
    std::size_t comment = verdict.output.find("/*");
    EXPECT_LT(verdict.output.find('\n', comment) - comment, 16000u);
}

TEST(Guarantees, HoldForTheRepositorysDescriptions) {
    // Counts the descriptions so that a wrong directory or an empty search fails the test instead
    // of passing with nothing checked.
    int checked = 0;
    for (const std::filesystem::path& description : repositoryDescriptions(SOURCE_DIRECTORY)) {
        std::string path = description.string();
        std::string relative = description.lexically_relative(SOURCE_DIRECTORY).string();
        // Binary mode keeps the bytes as they are in the file; text mode may translate CR LF line
        // ends on some platforms, and the layout depends on them.
        std::ifstream in(path, std::ios::binary);
        std::stringstream raw;
        raw << in.rdbuf();
        // Only the guarantees are checked, not whether the description was formatted, so one that
        // does not parse may be among the files.
        EXPECT_EQ(checkFormatting(raw.str()).broken, "") << path;
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

} // namespace
