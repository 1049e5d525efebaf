// fsmcheck as a user runs it: standard input or files in; standard output, standard error and
// the exit status compared exactly.
#include "fsm2cpp_version.h"
#include "support/process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <unistd.h>

namespace {

// Every run gets --color=never ahead of the caller's own arguments, so expected texts hold no
// escape sequences. A later --color is still parsed: {"--color=sometimes"} reaches the program as
// the second argument and is rejected there. Whatever options.arguments held is overwritten, so
// arguments must come through the second parameter; the other options pass on unchanged.
RunResult check(const std::string& input, std::vector<std::string> arguments = {},
                RunOptions options = {}) {
    arguments.insert(arguments.begin(), "--color=never");
    options.arguments = std::move(arguments);
    return runProgram(FSMCHECK_BINARY, input, options);
}

// Without a line feed, find gives npos and substr returns the whole text, so empty output yields
// an empty string. That lets a test expect "" for a run that prints nothing.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

const std::string header = "FSMName Door\nContext DoorControl\nHeader doorControl.h\n";

} // namespace

// The README's transcript: two errors and a warning, each with its source line and caret.
TEST(Program, ShowsEachMistakeWithItsLineAndCaret) {
    RunOptions options;
    // The program runs inside the data directory and gets a bare file name. Diagnostics repeat the
    // name as it was given, so the stored transcript matches wherever the sources lie.
    options.directory = CHECK_DATA_DIRECTORY;
    RunResult result = check("", {"three_mistakes.fsm"}, options);
    EXPECT_EQ(result.standardOutput, readFile(CHECK_DATA_DIRECTORY "/three_mistakes.out"));
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 1);
}

TEST(Program, AcceptsTheExamplesSilently) {
    for (const char* example : {"door/door.fsm", "lamp/lamp.fsm", "player/player.fsm"}) {
        RunResult result = check("", {SOURCE_DIRECTORY "/examples/" + std::string(example)});
        // The empty output matters as much as the status: warnings alone leave the status at 0, so
        // the status could not show that an example had begun to draw one.
        EXPECT_EQ(result.standardOutput, "") << example;
        EXPECT_EQ(result.exitStatus, 0) << example;
    }
}

// Each input's first diagnostic line, exactly: the texts say what stood where and what to do.
TEST(Program, ExplainsWhatFsm2cppRejects) {
    struct Case {
        std::string input;
        std::string expected;
    } cases[] = {
        {"FSMName Door\nContext DoorControl\n{\n  Initial x\n}\n",
         "<stdin>:4:3: error: expected a state name, '(' or '}' to close the state list opened on "
         "line 3, found 'Initial', a keyword of the header [syntax-error]"},
        {"", "<stdin>:1:1: error: expected a header item (FSMName, Context, Initial, Header or a "
             "version line) or '{' to open the state list, found the end of the input "
             "[syntax-error]"},
        {header + "{\n A {\n  go A\n", "<stdin>:7:1: error: expected an action name or '{', found "
                                       "the end of the input; the transition list opened on line "
                                       "5 is still open [syntax-error]"},
        {header + "{\n A go A {}\n}\nextra\n",
         "<stdin>:7:1: error: expected the end of the input after the closing '}', found 'extra' "
         "[syntax-error]"},
        {header + "{\n (S) *\n A : S go S {}\n}\n",
         "<stdin>:6:11: error: the next state 'S' is a super state, which has no instance to "
         "switch to; name one of its concrete sub states [super-state-as-state]"},
        // The check of a head waits for the next token: fsm2cpp names the line of the "{", and
        // the finding stands on the head.
        {header + "{\n (S) *\n S\n {\n }\n}\n",
         "<stdin>:6:2: error: 'S' is a super state; a head without parentheses cannot reopen it "
         "as a concrete state: write (S) or choose another name (fsm2cpp reports it on line 7, "
         "where the token after the head stands) [super-state-as-state]"},
        {header + "{\n A *\n (A) *\n}\n",
         "<stdin>:6:3: error: 'A' is a concrete state; it cannot be reopened as a super state: "
         "drop the parentheses or choose another name [state-as-super-state]"},
        {header + "{\n A : Later *\n (Later) *\n}\n",
         "<stdin>:5:6: error: the super state 'Later' is not declared before this head; declare "
         "(Later) earlier in the state list [undefined-super-state]"},
        {header + "{\n A go Nowhere {}\n}\n",
         "<stdin>:5:7: error: 'Nowhere' is used as a state but never declared; add a block for "
         "'Nowhere' to the state list, or correct the name [undeclared-state]"},
        {header + "// " + std::string(16400, 'x') + "\n{\n}\n",
         "<stdin>:4:1: error: this token, with the rest of its line that the scanner examines, is "
         "longer than fsm2cpp's 16,382-byte window; shorten the name, comment or version line, or "
         "break the line [scanner-limit]"},
    };
    for (const Case& c : cases) {
        RunResult result = check(c.input);
        // Only the first line is compared, so source lines, carets and notes are left to the tests
        // that compare whole outputs. The input is cut to 200 characters in the failure text
        // because the scanner-limit case is over 16,000 characters long.
        EXPECT_EQ(firstLine(result.standardOutput), c.expected) << c.input.substr(0, 200);
        EXPECT_EQ(result.exitStatus, 1) << c.input.substr(0, 200);
    }
}

TEST(Program, ReportsEveryUndeclaredStateAtItsFirstMention) {
    RunResult result = check(header + "Initial Start\n{\n A go B {}\n A go2 C {}\n D go B {}\n}\n");
    std::string lines;
    // Each round cuts out the text from "<stdin>:" up to ": error", which leaves just the place.
    // The increment steps past the hit, or find would return the same position for ever; a search
    // that finds nothing ends the loop before the increment runs.
    for (std::size_t at = 0; (at = result.standardOutput.find("<stdin>:", at)) != std::string::npos;
         ++at)
        lines +=
            result.standardOutput.substr(at, result.standardOutput.find(": error", at) - at) + "\n";
    EXPECT_EQ(lines, "<stdin>:4:9\n<stdin>:6:7\n<stdin>:7:8\n");
}

TEST(Program, AddsANoteWhereAVersionWordTakesTheRestOfItsLine) {
    RunResult result = check(header + "{\n A {\n  go A {}\n  Version 2 here\n }\n}\n");
    EXPECT_EQ(result.standardOutput,
              "<stdin>:8:2: error: expected an event name, '*' or '}' to close the transition list "
              "opened on line 5, found the version line 'Version 2 here' [syntax-error]\n"
              "    8 |  }\n"
              "      |  ^\n"
              "<stdin>:7:3: note: a word that begins with Version, version or VERSION takes the "
              "rest of its line as a version line, wherever it stands\n"
              "    7 |   Version 2 here\n"
              "      |   ^~~~~~~~~~~~~~\n");
}

// Warnings leave the status at 0; --werror, --disable and the comment directives change that.
TEST(Program, WarningsAndTheWaysToSilenceThem) {
    std::string strays = header + "{\n A go A {} ;\n B *\n}\n";
    RunResult plain = check(strays);
    EXPECT_EQ(plain.standardOutput,
              "<stdin>:5:12: warning: ';' is not part of the language; fsm2cpp copies it to "
              "standard output: remove it [stray-characters]\n"
              "    5 |  A go A {} ;\n"
              "      |            ^\n"
              "<stdin>:6:2: warning: no event leads from the starting state 'A' to the state 'B'; "
              "add a transition to it, or remove it if it is not needed [unreachable-state]\n"
              "    6 |  B *\n"
              "      |  ^\n"
              "<stdin>:5:2: note: the machine starts in 'A'\n"
              "    5 |  A go A {} ;\n"
              "      |  ^\n");
    EXPECT_EQ(plain.exitStatus, 0);

    // The same finding at the same place now reads error instead of warning, and the status rises
    // from 0 to 1.
    RunResult strict = check(strays, {"--werror"});
    EXPECT_EQ(firstLine(strict.standardOutput),
              "<stdin>:5:12: error: ';' is not part of the language; fsm2cpp copies it to standard "
              "output: remove it [stray-characters]");
    EXPECT_EQ(strict.exitStatus, 1);

    RunResult disabled = check(strays, {"--disable=stray-characters,unreachable-state"});
    EXPECT_EQ(disabled.standardOutput, "");
    EXPECT_EQ(disabled.exitStatus, 0);

    std::string nextLine = header + "{\n // fsmcheck: disable=stray-characters\n A go A {} ;\n"
                                    " B go A {} ;\n}\n";
    EXPECT_EQ(firstLine(check(nextLine, {"--disable=unreachable-state"}).standardOutput),
              "<stdin>:7:12: warning: ';' is not part of the language; fsm2cpp copies it to "
              "standard output: remove it [stray-characters]");

    std::string wholeFile = "// fsmcheck: disable=stray-characters,unreachable-state\n" + strays;
    EXPECT_EQ(check(wholeFile).standardOutput, "");

    // A code that cannot be disabled is only a warning when it stands in a directive, whereas
    // --disable=syntax-error on the command line is a usage error with status 2. The place is that
    // of the word disable, in column 14 after the 13 characters of "// fsmcheck: ", not that of
    // the code.
    RunResult unknown =
        check("// fsmcheck: disable=syntax-error\n" + header + "{\n A go A {}\n}\n");
    EXPECT_EQ(firstLine(unknown.standardOutput),
              "<stdin>:1:14: warning: 'syntax-error' is not the code of a warning; only warnings "
              "can be disabled [unknown-directive]");
}

// Directives are read from the lines that hold the marker, wherever else it stands.
TEST(Program, DirectivesWhereverTheMarkerStands) {
    // This is the part of the expected line that follows the place; a case puts its own place in
    // front. The case with two slashes needs its text in full, because the message turns to the
    // plural for more than one character.
    const std::string stray = ": warning: ';' is not part of the language; fsm2cpp copies it to "
                              "standard output: remove it [stray-characters]";
    struct Case {
        std::string text;
        std::string firstLine; // of the output
        bool unknownDirective; // the output reports one
    } cases[] = {
        // The marker twice on the directive's line: the first one counts.
        {header + "{\n // fsmcheck: disable=stray-characters // fsmcheck: other\n A go A {} ;\n}\n",
         "", false},
        // The marker in a block comment, then a directive on the next line.
        {header + "/* fsmcheck: */\n{\n // fsmcheck: disable=stray-characters\n A go A {} ;\n}\n",
         "", false},
        // The marker only in a block comment: no directive.
        {header + "/* fsmcheck: disable=stray-characters */\n{\n A go A {} ;\n}\n",
         "<stdin>:6:12" + stray, false},
        // A directive needs its line feed: on a last line without one it is no comment at all.
        {header + "{\n A go A {}\n}\n// fsmcheck: disable=bogus",
         "<stdin>:7:1: warning: '//' are not part of the language; fsm2cpp copies them to "
         "standard output: remove them [stray-characters]",
         false},
        {header + "{\n A go A {}\n}\n// fsmcheck: disable=bogus\n",
         "<stdin>:7:14: warning: 'bogus' is not the code of a warning; only warnings can be "
         "disabled [unknown-directive]",
         true},
    };
    for (const Case& test : cases) {
        std::string output = check(test.text, {"--disable=unreachable-state"}).standardOutput;
        EXPECT_EQ(firstLine(output), test.firstLine) << test.text;
        // The whole output is searched, not just its first line, since an unknown directive could
        // be reported after another finding. In the case without a final line feed this shows that
        // the directive was not read at all: otherwise 'bogus' would be reported.
        EXPECT_EQ(output.find("[unknown-directive]") != std::string::npos, test.unknownDirective)
            << test.text;
    }
}

// 100,000 super states nested in a chain, each with a concrete sub state that steps to the
// next level's and handles "reset" itself, so that only the deepest state takes "home" from
// the top of the chain and no state takes the top's "reset". Checking it within a few seconds
// of CPU time needs checks that stay linear in the depth: walking each state's chain of super
// states takes over 30 seconds here.
TEST(Program, ChecksADeepChainOfSuperStatesWithinAFewSecondsOfCpuTime) {
    const int depth = 100000;
    std::string description = header + "Initial C0\n{\n (S0) { home Home {} reset Lost {} }\n";
    for (int i = 1; i < depth; ++i)
        description += " (S" + std::to_string(i) + ") : S" + std::to_string(i - 1) + " { }\n";
    // The loop stops one short of depth because each state written here names the next one in its
    // step transition. The deepest state has no next and is written after the loop. It also leaves
    // out home, so it must inherit that from S0, which is what makes Home reachable.
    for (int i = 0; i + 1 < depth; ++i)
        description += " C" + std::to_string(i) + " : S" + std::to_string(i) + " { step C" +
                       std::to_string(i + 1) + " {} reset C0 {} home C0 {} }\n";
    description += " C" + std::to_string(depth - 1) + " : S" + std::to_string(depth - 1) +
                   " { reset C0 {} }\n Home { }\n Lost { }\n}\n";
    // The limit counts CPU seconds, not elapsed time, so a busy machine does not use it up. With
    // exec the program replaces the shell, so the limit and any signal apply to the program
    // itself. A run over the limit is killed, and the assertion on the signal then stops the test
    // before the outputs are compared.
    RunResult result =
        runFromShell(FSMCHECK_BINARY, "ulimit -t 5 && exec \"$0\" --color=never", description);
    ASSERT_EQ(result.signal, 0) << "killed by signal " << result.signal;
    EXPECT_EQ(result.standardOutput,
              "<stdin>:200007:2: warning: no event leads from the starting state 'C0' to the "
              "state 'Lost'; add a transition to it, or remove it if it is not needed "
              "[unreachable-state]\n"
              "200007 |  Lost { }\n"
              "       |  ^~~~\n"
              "<stdin>:100006:2: note: the machine starts in 'C0'\n"
              "100006 |  C0 : S0 { step C1 {} reset C0 {} home C0 {} }\n"
              "       |  ^~\n");
    EXPECT_EQ(result.exitStatus, 0);
}

// A long line is shown as the part around each place, cut with "...", the caret still under the
// name: 40,000 findings on one line of 650 kB must not print the line 40,000 times.
TEST(Program, ShowsThePartOfALongLineAroundEachPlace) {
    // The first 6 characters and 1,000 spaces put e in column 1007 and B in column 1009. In the
    // shortened line the three dots and 158 spaces come before e, so B has 163 characters in front
    // of it, the same number of spaces as the caret line has.
    std::string line = "{ A { " + std::string(1000, ' ') + "e B {} }";
    RunResult shown = check(header + line + " }\n");
    EXPECT_EQ(shown.standardOutput,
              "<stdin>:4:1009: error: 'B' is used as a state but never declared; add a block for "
              "'B' to the state list, or correct the name [undeclared-state]\n"
              "    4 | ..." +
                  std::string(158, ' ') + "e B {} } }\n" + "      | " + std::string(163, ' ') +
                  "^\n");
    std::string many = header + "{ A {";
    for (int i = 0; i < 40000; ++i)
        many += " e" + std::to_string(i) + " B" + std::to_string(i) + " {}";
    RunResult result =
        runFromShell(FSMCHECK_BINARY, "ulimit -t 10 && exec \"$0\" --color=never", many + " } }\n");
    ASSERT_EQ(result.signal, 0) << "killed by signal " << result.signal;
    EXPECT_EQ(result.exitStatus, 1);
    // The bound allows 700 bytes for each finding, 28 MB in all. Printing the full line each time
    // would take about 26 GB.
    EXPECT_LT(result.standardOutput.size(), std::size_t(40000) * 700);
}

TEST(Program, FilesInTheOrderGivenAndStandardInput) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/a.fsm", header + "{\n A go A {} ;\n}\n");
    writeFile(directory.path() + "/b.fsm", header + "{\n B go B {} ?\n}\n");
    RunOptions options;
    options.directory = directory.path();
    // The order b, standard input, a is not alphabetical, so sorted names would fail the test. The
    // dash stands for standard input, which the diagnostics call <stdin>. Each input has one stray
    // character in the same column, so only the name tells the three findings apart.
    RunResult result = check(header + "{\n C go C {} !\n}\n", {"b.fsm", "-", "a.fsm"}, options);
    const std::string& out = result.standardOutput;
    EXPECT_EQ(out.find("b.fsm:5:12: warning"), 0u) << out;
    EXPECT_LT(out.find("b.fsm:5:12: warning"), out.find("<stdin>:5:12: warning")) << out;
    EXPECT_LT(out.find("<stdin>:5:12: warning"), out.find("a.fsm:5:12: warning")) << out;
    // A text that is not found gives npos, the largest value, so the comparison above would also
    // hold if the finding for a.fsm were missing. This check rules that out. The other two need
    // none: a missing one would be npos on the left of a comparison and fail it.
    EXPECT_NE(out.find("a.fsm:5:12: warning"), std::string::npos) << out;
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(Program, StatusTwoForFilesItCannotReadAndUsageErrors) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/bad.fsm", "");
    RunOptions options;
    options.directory = directory.path();
    // The two unreadable names come first, so the test also shows that the program goes on after a
    // failure.
    RunResult result = check("", {"missing.fsm", ".", "bad.fsm"}, options);
    EXPECT_EQ(result.standardError, "fsmcheck: missing.fsm: No such file or directory\n"
                                    "fsmcheck: .: Is a directory\n");
    // The readable file is still checked.
    EXPECT_EQ(firstLine(result.standardOutput).substr(0, 20), "bad.fsm:1:1: error: ");
    // The empty bad.fsm alone would give status 1 for its syntax error; a file that could not be
    // read outranks that with 2.
    EXPECT_EQ(result.exitStatus, 2);

    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    } usage[] = {
        {{"--bogus"}, "fsmcheck: unrecognized option '--bogus'\n"},
        {{"--disable=syntax-error"},
         "fsmcheck: 'syntax-error' is an error; only warnings can be disabled\n"},
        {{"--disable=no-such-code"}, "fsmcheck: unknown code 'no-such-code' in --disable\n"},
        {{"--color=sometimes"}, "fsmcheck: --color takes auto, always or never, not 'sometimes'\n"},
        {{"--format", "xml"}, "fsmcheck: --format takes text, json or sarif, not 'xml'\n"},
        {{"--format"}, "fsmcheck: --format needs a format: --format=text, json or sarif\n"},
        {{"--werror=yes"}, "fsmcheck: --werror takes no value\n"},
    };
    for (const Case& c : usage) {
        // The arguments are passed by value, so the option that check puts in front does not alter
        // the case. Each message is followed by the same hint line, which is added here and not
        // repeated in the table.
        RunResult failed = check("", c.arguments);
        EXPECT_EQ(failed.standardError, c.error + "Try 'fsmcheck --help' for more information.\n");
        EXPECT_EQ(failed.standardOutput, "");
        EXPECT_EQ(failed.exitStatus, 2);
    }
}

TEST(Program, StatusTwoWhenStandardInputFailsPartWay) {
    // The text breaks off before the closing brace and holds a stray semicolon, so checking what
    // had arrived would report something. The empty output expected below shows that input cut
    // short by a read error is not checked. The descriptor belongs to the test, which closes it
    // once the run is over.
    int failing = descriptorFailingAfter(header + "{\n A go A {} ;\n");
    RunOptions options;
    options.standardInputDescriptor = failing;
    RunResult result = check("", {}, options);
    close(failing);
    EXPECT_EQ(result.standardError, "fsmcheck: <stdin>: Connection reset by peer\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.exitStatus, 2);
}

TEST(Program, StatusTwoWhenItsOwnOutputCannotBeWritten) {
    RunOptions options;
    // Every write to /dev/full fails with the "no space left" error. The input must draw a
    // warning, because a silent run would have nothing to write and so nothing to fail on.
    options.standardOutputPath = "/dev/full";
    RunResult result = check(header + "{\n A go A {} ;\n}\n", {}, options);
    EXPECT_EQ(result.standardError, "fsmcheck: standard output: No space left on device\n");
    EXPECT_EQ(result.exitStatus, 2);
    // Closed before fsmcheck starts, it loses the diagnostics: a failure as well.
    RunOptions closed;
    closed.closeStandardOutput = true;
    result = check(header + "{\n A go A {} ;\n}\n", {}, closed);
    EXPECT_EQ(result.standardError, "fsmcheck: standard output: Bad file descriptor\n");
    EXPECT_EQ(result.exitStatus, 2);
}

TEST(Program, HelpAndVersion) {
    RunResult help = check("", {"--help"});
    EXPECT_EQ(firstLine(help.standardOutput), "Usage: fsmcheck [OPTION]... [FILE]...");
    EXPECT_EQ(help.exitStatus, 0);
    RunResult version = check("", {"--version"});
    // FSM2CPP_VERSION has to be a string literal, since it is joined to the text before it by the
    // compiler.
    EXPECT_EQ(version.standardOutput.substr(0, version.standardOutput.find('\n')),
              "fsmcheck (fsm2cpp) " FSM2CPP_VERSION);
    EXPECT_NE(version.standardOutput.find("\nLicence: MIT."), std::string::npos);
    EXPECT_EQ(version.exitStatus, 0);
}

TEST(Program, ExplainsACodeOrListsThemAll) {
    RunResult explained = check("", {"--explain=unreachable-state"});
    EXPECT_EQ(firstLine(explained.standardOutput),
              "unreachable-state (warning): a state that no event can reach");
    EXPECT_NE(explained.standardOutput.find("\nexample.fsm:8:3: warning: no event leads from "),
              std::string::npos)
        << explained.standardOutput;
    EXPECT_EQ(explained.exitStatus, 0);
    // The code may follow the option after an equals sign or as a separate argument, and both
    // forms must print the same. Without a code, as in the next run, the option lists the codes.
    EXPECT_EQ(check("", {"--explain", "unreachable-state"}).standardOutput,
              explained.standardOutput);

    RunResult listed = check("", {"--explain"});
    EXPECT_EQ(firstLine(listed.standardOutput),
              "syntax-error              error    the description does not follow the grammar");
    // The count fixes the number of lines in the list, so adding or removing a code means changing
    // it here.
    EXPECT_EQ(std::count(listed.standardOutput.begin(), listed.standardOutput.end(), '\n'), 29);
    EXPECT_EQ(listed.exitStatus, 0);

    RunResult unknown = check("", {"--explain=no-such-code"});
    EXPECT_EQ(unknown.standardError, "fsmcheck: unknown code 'no-such-code' in --explain\n"
                                     "Try 'fsmcheck --help' for more information.\n");
    EXPECT_EQ(unknown.exitStatus, 2);
}

TEST(Program, JsonHoldsEveryFieldOfEachDiagnostic) {
    // The two transitions on go stand at 5:6 and 6:2, and the error is placed on the later one
    // with a note on the earlier. The end column is that of the last character, not one past it:
    // go in columns 2 and 3 gives 2 and 3.
    RunResult result =
        check(header + "{\n A { go A {}\n go B {} }\n B go A {} ;\n}\n", {"--format=json"});
    nlohmann::json all = nlohmann::json::parse(result.standardOutput);
    ASSERT_EQ(all.size(), 2u) << result.standardOutput;
    // Parsed values are compared, so spacing and the order of the keys do not matter, but a
    // missing, extra or changed field fails the test.
    EXPECT_EQ(all[0], nlohmann::json::parse(R"({
        "file": "<stdin>", "line": 6, "column": 2, "end_column": 3, "severity": "error",
        "code": "duplicate-transition",
        "message": "the state 'A' has a transition on 'go' already; the generated class would declare its member twice: keep one",
        "notes": [{"line": 5, "column": 6, "end_column": 7,
                   "message": "the earlier transition on 'go' is here"}]})"));
    EXPECT_EQ(all[1]["code"], "stray-characters");
    EXPECT_EQ(all[1]["severity"], "warning");
    EXPECT_EQ(result.exitStatus, 1);
}

// A file's name need not be UTF-8, and a stray byte need not be ASCII; the JSON stays valid.
TEST(Program, JsonOfBytesThatAreNotUtf8) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/bad\xff.fsm", header + "{\n A go A {} \xfe\n}\n");
    RunOptions options;
    options.directory = directory.path();
    RunResult result = check("", {"--format=json", "bad\xff.fsm"}, options);
    nlohmann::json all = nlohmann::json::parse(result.standardOutput);
    ASSERT_EQ(all.size(), 1u);
    // The two bytes are treated differently. In the file name the invalid byte becomes the
    // replacement character U+FFFD, three bytes in UTF-8; in the message the stray byte is spelled
    // out as a backslash, an x and two hex digits. Parsing the output above would already throw if
    // a raw byte had been left in it.
    EXPECT_EQ(all[0]["file"], "bad\xef\xbf\xbd.fsm");
    EXPECT_EQ(all[0]["message"], "'\\xfe' is not part of the language; fsm2cpp copies it to "
                                 "standard output: remove it");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(Program, ColoursAsGccDoes) {
    // This calls runProgram directly because check would add --color=never. The fields of
    // RunOptions are filled by position, so a member added or moved there has to be followed here.
    RunResult result = runProgram(FSMCHECK_BINARY, header + "{\n A go A {} ;\n}\n",
                                  RunOptions{{"--color=always"}, "", false, false, "", false, -1});
    EXPECT_EQ(firstLine(result.standardOutput),
              "\33[01m\33[K<stdin>:5:12:\33[m\33[K \33[01;35m\33[Kwarning:\33[m\33[K ';' is not "
              "part of the language; fsm2cpp copies it to standard output: remove it "
              "[\33[01;35m\33[Kstray-characters\33[m\33[K]");
    // auto: colour on a terminal, here the pseudo-terminal of script(1) (util-linux, on every
    // Debian system), unless TERM says it is dumb; none on a pipe.
    TemporaryDirectory directory;
    writeFile(directory.path() + "/a.fsm", header + "{\n A go A {} ;\n}\n");
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    for (const char* term : {"xterm", "dumb"}) {
        RunResult onTerminal = runFromShell(FSMCHECK_BINARY,
                                            std::string("TERM=") + term +
                                                " script -qec \"$0 --color=auto a.fsm\" /dev/null",
                                            "", inDirectory);
        // Ten characters are enough to tell the two apart. The plain "a.fsm:5:12" has exactly ten;
        // the coloured start is an escape of five bytes, one of three, and then "a.".
        EXPECT_EQ(onTerminal.standardOutput.substr(0, 10),
                  std::string(term) == "dumb" ? "a.fsm:5:12" : "\33[01m\33[Ka.")
            << term;
    }
    // Here --color=auto is the only argument and the output is captured instead of going to a
    // terminal, so not one escape character may appear.
    RunOptions automatic;
    automatic.arguments = {"--color=auto"};
    EXPECT_EQ(runProgram(FSMCHECK_BINARY, header + "{\n A go A {} ;\n}\n", automatic)
                  .standardOutput.find('\33'),
              std::string::npos);
}

// :compiler fsmcheck in a real editor: :make fills the quickfix list with each diagnostic's
// place, type and text, and skips the source and caret lines.
TEST(Editors, VimCompilerPluginFillsTheQuickfixList) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/door.fsm", readFile(CHECK_DATA_DIRECTORY "/three_mistakes.fsm"));
    std::string fsmcheckDirectory = FSMCHECK_BINARY;
    // Cutting at the last slash leaves the directory, which goes in front of PATH so that the
    // editor's make finds this build of fsmcheck. The path must contain a slash: without one,
    // rfind gives npos and erase throws.
    fsmcheckDirectory.erase(fsmcheckDirectory.rfind('/'));
    RunOptions options;
    // The editor works in the temporary directory, so the quickfix.txt it writes lands there and
    // not among the sources. The options -u NONE and -i NONE keep the user's own settings and
    // saved state out of the run.
    options.directory = directory.path();
    // Neovim comes with scripts/install-test-tools.sh; without it this test fails.
    RunResult result =
        runFromShell("nvim",
                     "PATH='" + fsmcheckDirectory +
                         "':$PATH exec \"$0\" --headless -u NONE -i NONE "
                         "--cmd 'set runtimepath^=" SOURCE_DIRECTORY "/editors/vim' "
                         "-c 'compiler fsmcheck' -c 'silent make' "
                         "-c 'call writefile(map(getqflist(), {_, e -> e.lnum . \":\" . e.col . \" "
                         "\" . e.type . "
                         "\" \" . e.text[:20]}), \"quickfix.txt\")' -c 'qa!' door.fsm",
                     "", options);
    // If the editor failed there may be no quickfix.txt to compare, so the test stops here and
    // shows what the editor printed.
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    // Each line holds the line, column, type letter and first 21 characters of the text, because a
    // Vim slice includes its end index, 20. The n entry is the note that belongs to the error
    // before it. A source or caret line that the plugin did not skip would show up as an extra
    // entry.
    EXPECT_EQ(readFile(directory.path() + "/quickfix.txt"), "9:9 e the state 'Closed' ha\n"
                                                            "7:9 n the earlier transitio\n"
                                                            "11:34 w ';' is not part of th\n"
                                                            "12:12 e 'delete' is a C++ key\n");
}
