// fsm2dot run as a process: its graphs, checked against hand-written DOT text; its verdict and
// its streams, checked against fsm2cpp's on the same input; and Graphviz reading every graph.
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string fsm2dotPath() {
    return FSM2DOT_BINARY;
}

// A description without FSMName gives a graph without a name, "digraph {", and the three settings
// are written even when no state follows them. The lamp graph further down begins with the same
// three.
const char* const emptyGraph = "digraph {\n"
                               "  rankdir=LR;\n"
                               "  compound=true;\n"
                               "  node [shape=box, style=rounded];\n"
                               "}\n";

// The parameter is a bare name such as "turnstile"; the test adds ".fsm" for the input and ".dot"
// for the expected text.
class ExpectedGraph : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpectedGraph, WritesExactlyTheExpectedText) {
    std::string base = std::string(DOT_DIRECTORY) + "/" + GetParam();
    std::string description = readFile(base + ".fsm");
    for (int run = 0; run < 2; ++run) { // the same input gives the same bytes every time
        RunResult result = runProgram(fsm2dotPath(), description);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, readFile(base + ".dot"));
        EXPECT_EQ(result.standardError, "");
        // The graph goes to standard output alone, so a run must leave no file behind, unlike
        // fsm2cpp, which writes a header and an implementation.
        EXPECT_TRUE(result.files.empty());
    }
}

// Each name needs both of its files in DOT_DIRECTORY. It also becomes the end of the test's name,
// so it may hold letters, digits and underscores only, and no name may occur twice.
INSTANTIATE_TEST_SUITE_P(Descriptions, ExpectedGraph,
                         ::testing::Values("turnstile", "alarm", "names"),
                         [](const auto& info) { return info.param; });

TEST(Fsm2dot, DrawsADescriptionOfNothingAsAnEmptyGraph) {
    RunResult result = runProgram(fsm2dotPath(), "{}");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, emptyGraph);
    EXPECT_EQ(result.standardError, "");
}

// fsm2dot's standard error carries fsm2cpp's standard output and then its standard error, and
// the status is the same. These inputs fail in fsm2cpp's ways, some after echoed characters.
struct FailureCase {
    // Becomes the end of the test's name, so it has to be unique and free of spaces and
    // punctuation.
    const char* name;
    std::string input;
    std::string messages; // what fsm2dot writes to standard error
};

// GoogleTest finds this function through the parameter's namespace, so it must stay beside the
// type; without it a failing case would be listed as raw bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class SameVerdict : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SameVerdict, FailsWithFsm2cppsTextsOnStandardErrorAndNoGraph) {
    const FailureCase& failure = GetParam();
    RunResult cpp = runProgram(fsm2cppPath(), failure.input);
    RunResult dot = runProgram(fsm2dotPath(), failure.input);
    EXPECT_EQ(dot.standardError, failure.messages);
    EXPECT_EQ(dot.standardError, cpp.standardOutput + cpp.standardError);
    EXPECT_EQ(dot.exitStatus, 1);
    EXPECT_EQ(cpp.exitStatus, 1);
    // No part of a graph may appear before the whole input is accepted: in
    // TokenAfterTheClosingBrace the description itself is complete, and still nothing is written.
    EXPECT_EQ(dot.standardOutput, "");
    EXPECT_TRUE(dot.files.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SameVerdict,
    ::testing::Values(
        FailureCase{"EmptyInput", "", "Line 1:syntax error\n"},
        FailureCase{"EndBeforeTheClosingBrace", "FSMName X\n{\n  A *\n", "Line 4:syntax error\n"},
        FailureCase{"SyntaxErrorAfterEchoes", "FSMName Door;\n{\n  Closed { open Opened ! }\n",
                    ";!Line 3:syntax error\n"},
        FailureCase{"SuperStateAsTarget", "{ (S) * A { e S } }",
                    "Line: 1. 'S' can't be a super state\n"},
        FailureCase{"ConcreteStateAsSuperState", "{\n A *\n (A) *\n}",
                    "Line: 3. 'A' can't be a target of a transition.\n"},
        FailureCase{"UndeclaredSuperState", "{ A : S * }", "Line 1: 'S' not defined\n"},
        // The check at the closing "}" that fsm2cpp makes before it writes any file.
        FailureCase{"UndeclaredNextState", "{\n  A { e B { } } #\n  B *\n  C { f D { } }\n}\n",
                    "#Line 4: 'D' not defined\n"},
        // fsm2cpp has written both files by then; fsm2dot has written nothing.
        FailureCase{"TokenAfterTheClosingBrace", "{ A * }\n?B", "?Line 2:syntax error\n"},
        // A message that fsm2cpp writes to standard error comes after the echoed characters.
        FailureCase{"ScannerOverflowAfterEchoes", "; //" + std::string(16400, 'x') + "\n{ A * }\n",
                    ";fatal error - scanner input buffer overflow\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fsm2dot, WritesEchoedCharactersToStandardErrorAndTheGraphAlone) {
    // The NUL is added as a string of its own, because a std::string made from a literal ends at
    // the first NUL.
    std::string input = "FSMName Lamp -\n{\n  Off switch On turnOn\n  On switch Off ;\n"
                        "  turnOff\n}\n%" +
                        std::string(1, '\0');
    RunResult cpp = runProgram(fsm2cppPath(), input);
    RunResult dot = runProgram(fsm2dotPath(), input);
    EXPECT_EQ(dot.exitStatus, 0);
    // Four characters: "-" after Lamp, ";" before turnOff, and "%" and NUL after the closing
    // brace. They are no tokens, so the action on the line after ";" still belongs to its
    // transition and the run succeeds.
    EXPECT_EQ(dot.standardError, std::string("-;%") + '\0');
    EXPECT_EQ(dot.standardError, cpp.standardOutput + cpp.standardError);
    EXPECT_EQ(dot.standardOutput, "digraph Lamp {\n"
                                  "  rankdir=LR;\n"
                                  "  compound=true;\n"
                                  "  node [shape=box, style=rounded];\n"
                                  "  Off;\n"
                                  "  On;\n"
                                  "  _start [shape=point, width=0.15];\n"
                                  "  _start -> Off;\n"
                                  "  Off -> On [label=\"switch / turnOn\"];\n"
                                  "  On -> Off [label=\"switch / turnOff\"];\n"
                                  "}\n");
    EXPECT_TRUE(dot.files.empty());
}

TEST(Fsm2dot, ReportsAGraphThatCannotBeWritten) {
    RunOptions toFullDevice;
    // On Linux this device opens normally and refuses every write with ENOSPC, so the run gets as
    // far as writing its graph.
    toFullDevice.standardOutputPath = "/dev/full";
    RunResult result = runProgram(fsm2dotPath(), "{}", toFullDevice);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "standard output: No space left on device\n");
}

// The descriptions of this repository: the expected graphs above, the generator's golden files
// and the examples.
std::vector<fs::path> everyDescription() {
    std::vector<fs::path> found;
    for (const char* folder : {"tests/dot", "tests/golden", "examples"}) {
        fs::path directory = fs::path(SOURCE_DIRECTORY) / folder;
        // The directory iterator throws on a folder that does not exist, so such a folder is
        // passed over.
        if (!fs::is_directory(directory))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(directory))
            if (entry.is_regular_file() && entry.path().extension() == ".fsm")
                found.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the test visit the descriptions in the
    // same order on every machine.
    std::sort(found.begin(), found.end());
    return found;
}

// Returns the first executable match in PATH's order, or "" if there is none. With PATH
// "/usr/bin::/bin", start takes the values 0, 9 and 10, and 15 ends the loop; an unset PATH gives
// one empty entry and then "".
std::string programOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "";
    for (std::size_t start = 0; start <= directories.size();) {
        std::size_t end = directories.find(':', start);
        if (end == std::string::npos)
            end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "/" + name;
        // An empty entry is skipped, as its candidate would be "/dot" in the root directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

TEST(Fsm2dot, EveryGraphIsReadByGraphvizWithoutAWarning) {
    std::string dot = programOnPath("dot");
    if (dot.empty())
        GTEST_SKIP()
            << "Graphviz's dot is not installed (scripts/install-test-tools.sh installs it)";
    std::vector<fs::path> descriptions = everyDescription();
    // Without this, a wrong source directory would let the loop pass without having checked a
    // single graph.
    EXPECT_GE(descriptions.size(), 3u);
    for (const fs::path& description : descriptions) {
        SCOPED_TRACE(description.string());
        RunResult graph = runProgram(fsm2dotPath(), readFile(description.string()));
        // Stops the whole test at the first description that fails, since there is no graph to
        // hand to Graphviz; the trace names the description.
        ASSERT_EQ(graph.exitStatus, 0);
        RunOptions toSvg;
        toSvg.arguments = {"-Tsvg"};
        RunResult svg = runProgram(dot, graph.standardOutput, toSvg);
        EXPECT_EQ(svg.exitStatus, 0);
        // Graphviz can warn and still exit with 0, so the status alone would not show a warning.
        EXPECT_EQ(svg.standardError, "");
        EXPECT_NE(svg.standardOutput.find("</svg>"), std::string::npos);
    }
}

} // namespace
