// The one analysis of a text: lossless tokens and trivia, roles, and the diagnostics in
// fsm2cpp's order.
#include "analysis/analysis.h"
#include "support/repository_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace fsm2cpp;

namespace {

// The tokens with their leading trivia, then the trailing trivia, concatenated.
std::string reassembled(const Analysis& analysis) {
    std::string text;
    auto addTrivia = [&](TriviaRange pieces) {
        for (std::size_t i = pieces.first; i < pieces.first + pieces.count; ++i)
            text += analysis.textOf(analysis.trivia[i]);
    };
    for (std::size_t t = 0; t < analysis.tokens.size(); ++t) {
        addTrivia(analysis.triviaBefore(t));
        text += analysis.textOf(analysis.tokens[t]);
    }
    // Asking for the index one past the last token gives the trivia after it; without this a
    // trailing comment would be missing from the result.
    addTrivia(analysis.triviaBefore(analysis.tokens.size()));
    return text;
}

std::string fileText(const std::filesystem::path& path) {
    // Binary mode hands the analysis the file's exact bytes, carriage returns included, on every
    // platform.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Analysis, TokensAndTriviaGiveBackTheTextByteForByte) {
    const std::string cases[] = {
        "",
        "FSMName M Context C Initial A Header h.h\n{ A { e A {} } }\n",
        "// c\n/* b */ FSMName M\tVersion 1.2 \"x\"\n{ A { e A { a b } } } trailing\n",
        "FSMName M { A { e B { } } }",              // B never declared
        "FSMName M { A { e } junk here }\n",        // a syntax error, then more tokens
        "FSMName # M ~ { /* open\n A { } }\x01\n",  // stray bytes and an unclosed comment
        "FSMName M\r\n{\r\n A { e A {} }\r\n}\r\n", // CR LF dropped by the text-mode layer
        "Version with NUL \0 inside\n{ }",
        std::string("FSMName ") + std::string(20000, 'n') + " { }", // the scanner overflows
    };
    for (const std::string& text : cases) {
        Analysis analysis = analyze(text);
        // Compared with the text the analysis kept, not with its input, because the carriage
        // returns of CR LF line ends are dropped from the former. The message is cut to 60 bytes
        // since one case is over 20000 long.
        EXPECT_EQ(reassembled(analysis), analysis.text) << text.substr(0, 60);
    }
    const std::filesystem::path root = SOURCE_DIRECTORY;
    int files = 0;
    for (const std::filesystem::path& description : repositoryDescriptions(root)) {
        std::string relative = description.lexically_relative(root).string();
        Analysis analysis = analyze(fileText(description));
        EXPECT_EQ(reassembled(analysis), analysis.text) << relative;
        ++files;
    }
    // Without this, a search that found no descriptions would let the loop above pass having
    // checked nothing.
    EXPECT_GT(files, 10);
}

// A token of 255 bytes or more keeps its place apart from the token itself.
TEST(Analysis, LongTokensKeepTheirPlaceAndText) {
    // The widths lie just below the limit, on it, just above it and far beyond it.
    for (std::size_t width : {254, 255, 256, 3000}) {
        // The leading letter counts towards the width, so the name is exactly that many bytes; the
        // version line is eight bytes longer and thus over the limit in every round.
        const std::string name = "S" + std::string(width - 1, 'x');
        const std::string version = "Version " + std::string(width, 'v');
        const std::string text = version + "\nFSMName M\n{\n  " + name + " { e " + name +
                                 " { } }\n  T { f " + name + " { } }\n}\n";
        Analysis analysis = analyze(text);
        // The text has no carriage returns, so here the result must equal the input itself. A
        // mismatch ends the test, as the checks on places below would mean little.
        ASSERT_EQ(reassembled(analysis), text) << width;
        int names = 0;
        for (const Token& token : analysis.tokens) {
            SourcePlace place = analysis.placeOf(token);
            EXPECT_EQ(place.line, token.line);
            EXPECT_EQ(place.firstColumn, token.firstColumn);
            EXPECT_EQ(analysis.lines.startOf(place.line) + std::size_t(place.firstColumn) - 1,
                      analysis.offsetOf(token));
            if (token.code == VERSION_LINE) {
                // The version token takes its line feed with it, unlike the other tokens checked
                // here.
                EXPECT_EQ(analysis.textOf(token), version + "\n");
            }
            if (analysis.textOf(token) != name)
                continue;
            ++names;
            // Both columns are inclusive, hence the 1 added.
            EXPECT_EQ(place.lastColumn - place.firstColumn + 1, int(width)) << width;
        }
        // The name occurs as a state's head, as that state's next state and as the next state of
        // T.
        EXPECT_EQ(names, 3) << width;
    }
}

// The text holds both kinds of comment and a stray byte after the machine, so leaving out trivia
// is shown not to disturb the tokens or the number of diagnostics.
TEST(Analysis, WithoutTriviaTheRestIsTheSame) {
    const std::string text = "// c\nFSMName M { A { e A {} } } /* x */ #\n";
    AnalysisOptions options;
    options.trivia = false;
    Analysis bare = analyze(text, options);
    Analysis full = analyze(text);
    EXPECT_TRUE(bare.trivia.empty());
    ASSERT_EQ(bare.tokens.size(), full.tokens.size());
    for (std::size_t i = 0; i < bare.tokens.size(); ++i) {
        EXPECT_EQ(bare.textOf(bare.tokens[i]), full.textOf(full.tokens[i]));
        // triviaBefore may still be called when no trivia was gathered; it answers with an empty
        // range.
        EXPECT_EQ(bare.triviaBefore(i).count, 0u);
    }
    EXPECT_EQ(bare.diagnostics.size(), full.diagnostics.size());
    // A stray byte after the machine still leaves the input complete, whereas the extra token x in
    // RolesAndTriviaKinds does not.
    EXPECT_TRUE(bare.inputComplete);
}

TEST(Analysis, KeepsTheTextModeTextAndItsLineEnds) {
    Analysis crLf = analyze("FSMName M\r\n{ }\r\n");
    EXPECT_EQ(crLf.text, "FSMName M\n{ }\n");
    EXPECT_TRUE(crLf.crLfLineEnds);
    // The first line ends in a bare line feed, so one CR LF further on does not set the flag.
    EXPECT_FALSE(analyze("FSMName M\n{ }\r\n").crLfLineEnds);
    // The byte 0x1a ends the text: it and all that follows are dropped.
    EXPECT_EQ(analyze("{ }\x1a{ junk").text, "{ }");
}

TEST(Analysis, RolesAndTriviaKinds) {
    Analysis analysis = analyze("FSMName M // c\n{ (S) { } A : S { e A { a } } } x\n");
    // The roles are joined into one string of numbers, so a single comparison covers their count,
    // order and values.
    std::string roles;
    for (const Token& token : analysis.tokens)
        roles += std::to_string(static_cast<int>(token.role)) + " ";
    using R = TokenRole;
    std::string expected;
    // The same name takes its role from where it stands: S is a state head in parentheses and a
    // base state after the colon, A first a state head and then a next state. The x after the last
    // brace belongs to no machine.
    for (R role : {R::PUNCTUATION, R::MACHINE_NAME, R::PUNCTUATION, R::PUNCTUATION, R::STATE_HEAD,
                   R::PUNCTUATION, R::PUNCTUATION,  R::PUNCTUATION, R::STATE_HEAD,  R::PUNCTUATION,
                   R::BASE_STATE,  R::PUNCTUATION,  R::EVENT,       R::NEXT_STATE,  R::PUNCTUATION,
                   R::ACTION,      R::PUNCTUATION,  R::PUNCTUATION, R::PUNCTUATION, R::UNPARSED})
        expected += std::to_string(static_cast<int>(role)) + " ";
    EXPECT_EQ(roles, expected);
    ASSERT_GE(analysis.tokens.size(), 3u);
    // Token 2 is the opening brace. Before it come a blank, the comment and the line end, so the
    // comment is at index 1 of the range and the line end, a piece of its own, at 2.
    TriviaRange beforeBrace = analysis.triviaBefore(2);
    ASSERT_EQ(beforeBrace.count, 3u);
    EXPECT_EQ(analysis.trivia[beforeBrace.first + 1].kind, TriviaKind::LINE_COMMENT);
    EXPECT_EQ(analysis.textOf(analysis.trivia[beforeBrace.first + 1]), "// c");
    EXPECT_EQ(analysis.trivia[beforeBrace.first + 2].kind, TriviaKind::LINE_END);
    // The description is complete at its closing brace; the leftover x counts only against the
    // input.
    EXPECT_TRUE(analysis.descriptionComplete);
    EXPECT_FALSE(analysis.inputComplete);
}

TEST(Analysis, DiagnosticsInTheOrderFsm2cppMeetsThem) {
    // The undeclared name found at the "}", the byte echoed after it, then the token after it.
    Analysis analysis = analyze("FSMName M { A { e B {} } } # x y");
    ASSERT_EQ(analysis.diagnostics.size(), 3u);
    EXPECT_EQ(analysis.diagnostics[0].diagnostic.kind, DiagnosticKind::NeverDeclared);
    EXPECT_EQ(analysis.diagnostics[0].text, "B");
    EXPECT_EQ(analysis.diagnostics[1].diagnostic.kind, DiagnosticKind::EchoedCharacter);
    EXPECT_EQ(analysis.diagnostics[2].diagnostic.kind, DiagnosticKind::SyntaxError);
    EXPECT_EQ(analysis.diagnostics[2].text, "x");
    // fsm2cpp stops at the first error: what follows it is never echoed or reported.
    Analysis stopped = analyze("FSMName M { A { e } } # x");
    ASSERT_EQ(stopped.diagnostics.size(), 1u);
    EXPECT_EQ(stopped.diagnostics[0].diagnostic.kind, DiagnosticKind::SyntaxError);
    // Compares addresses: firstError points into the analysis's own list of diagnostics, so its
    // result must not outlive that list.
    EXPECT_EQ(stopped.firstError(), &stopped.diagnostics[0]);
    EXPECT_FALSE(stopped.descriptionComplete);
}

TEST(Analysis, AReadFailureEndsTheInputWhereItHappened) {
    std::string delivered = "FSMName M { A";
    bool sent = false;
    // Stands in for a read call: the first call delivers some bytes and returns their number, the
    // next sets errno and returns -1.
    Analysis analysis = analyzeInput([&](char* into, std::size_t) -> long {
        if (sent) {
            errno = EIO;
            return -1;
        }
        sent = true;
        delivered.copy(into, delivered.size());
        return static_cast<long>(delivered.size());
    });
    EXPECT_EQ(analysis.readErrorNumber, EIO);
    EXPECT_TRUE(analysis.has(DiagnosticKind::ReadFailed));
    // What arrived before the failure is kept, though it breaks off in the middle of a machine.
    EXPECT_EQ(analysis.text, delivered);
}

// SourceLines holds only a view of its text, so after a move the lines must look at the text the
// new value owns. The name read through the model checks that the model came along too.
TEST(Analysis, MovedValuesKeepTheirLines) {
    Analysis first = analyze("{\n A { }\n}\n");
    Analysis moved = std::move(first);
    EXPECT_EQ(moved.lines.line(2), " A { }");
    EXPECT_EQ(moved.model->topStates->name->name(), "A");
}

} // namespace
