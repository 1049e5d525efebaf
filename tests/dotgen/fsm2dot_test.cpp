// fsm2dot run as a process: its graphs and diagrams, checked against expected DOT, Mermaid and
// PlantUML text; its command line; its verdict and its streams, checked against fsm2cpp's on the
// same input. Graphviz, a browser and PlantUML judge the pictures in tests/dotgen/render_test.cpp,
// tests/dotgen/mermaid_browser_test.js and tests/dotgen/plantuml_render_test.cpp.
#include "fsm2cpp_version.h"
#include "support/process.h"

#include <gtest/gtest.h>

namespace {

std::string fsm2dotPath() {
    return FSM2DOT_BINARY;
}

const char* const emptyGraph = "digraph {\n"
                               "  rankdir=LR;\n"
                               "  compound=true;\n"
                               "  newrank=true;\n"
                               "  node [shape=box, style=rounded];\n"
                               "  edge [fontsize=11];\n"
                               "}\n";

RunResult runFsm2dot(const std::vector<std::string>& arguments, const std::string& input = "") {
    RunOptions options;
    options.arguments = arguments;
    return runProgram(fsm2dotPath(), input, options);
}

class ExpectedGraph : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpectedGraph, WritesExactlyTheExpectedText) {
    std::string base = std::string(DOT_DIRECTORY) + "/" + GetParam();
    std::string description = readFile(base + ".fsm");
    for (int run = 0; run < 2; ++run) { // the same input gives the same bytes every time
        RunResult result = runProgram(fsm2dotPath(), description);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, readFile(base + ".dot"));
        EXPECT_EQ(result.standardError, "");
        EXPECT_TRUE(result.files.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ExpectedGraph,
                         ::testing::Values("turnstile", "alarm", "names", "washer", "tcp"),
                         [](const auto& info) { return info.param; });

// The Mermaid form: plain states (turnstile), composite states nested two deep with transitions
// across their borders written at the top (washer, alarm, tcp), and aliases for names that
// Mermaid would misread (names). The description comes as a file here and on standard input, and
// both give the same bytes.
class ExpectedDiagram : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpectedDiagram, WritesExactlyTheExpectedText) {
    std::string base = std::string(DOT_DIRECTORY) + "/" + GetParam();
    std::string expected = readFile(base + ".mmd");
    RunResult fromFile = runFsm2dot({"--format=mermaid", base + ".fsm"});
    EXPECT_EQ(fromFile.exitStatus, 0);
    EXPECT_EQ(fromFile.standardOutput, expected);
    EXPECT_EQ(fromFile.standardError, "");
    EXPECT_TRUE(fromFile.files.empty());
    RunResult fromInput = runFsm2dot({"--format", "mermaid"}, readFile(base + ".fsm"));
    EXPECT_EQ(fromInput.exitStatus, 0);
    EXPECT_EQ(fromInput.standardOutput, expected);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ExpectedDiagram,
                         ::testing::Values("turnstile", "washer", "alarm", "names", "tcp"),
                         [](const auto& info) { return info.param; });

TEST(Fsm2dot, DrawsASuperStateInitialWithoutAStartArrowInMermaid) {
    RunResult result = runFsm2dot({"--format=mermaid"}, "Initial S { (S) * A : S { e A { } } }");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "stateDiagram-v2\n"
                                     "  classDef superState stroke-dasharray: 5 5\n"
                                     "  state S {\n"
                                     "    A\n"
                                     "    A --> A : e\n"
                                     "  }\n");
}

// Only the start arrow crosses a border here: the machine is drawn nested all the same.
TEST(Fsm2dot, DrawsAStartArrowIntoACompositeStateNested) {
    RunResult result = runFsm2dot({"--format=mermaid"},
                                  "FSMName Washer Context W Header w.h Initial Fill { (Cycle) { } "
                                  "Fill : Cycle { full Wash {} } Wash : Cycle { done Fill {} } }");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "stateDiagram-v2\n"
                                     "  %% Washer\n"
                                     "  classDef superState stroke-dasharray: 5 5\n"
                                     "  [*] --> Fill\n"
                                     "  state Cycle {\n"
                                     "    Fill\n"
                                     "    Wash\n"
                                     "    Fill --> Wash : full\n"
                                     "    Wash --> Fill : done\n"
                                     "  }\n");
}

// Words Mermaid reads as its own, and ids it keeps for itself or that a JavaScript object
// already has, each get an alias: as plain states, and as a composite state.
TEST(Fsm2dot, GivesMermaidsOwnWordsAndIdsAnAlias) {
    RunResult plain = runFsm2dot({"--format=mermaid"},
                                 "{ scale { e href {} } href { e root {} } root { e root_start {} "
                                 "} root_start { e toString {} } toString { e Root {} } Root * }");
    EXPECT_EQ(plain.standardOutput, "stateDiagram-v2\n"
                                    "  [*] --> s1\n"
                                    "  state \"scale\" as s1\n"
                                    "  state \"href\" as s2\n"
                                    "  state \"root\" as s3\n"
                                    "  state \"root_start\" as s4\n"
                                    "  state \"toString\" as s5\n"
                                    "  Root\n"
                                    "  s1 --> s2 : e\n"
                                    "  s2 --> s3 : e\n"
                                    "  s3 --> s4 : e\n"
                                    "  s4 --> s5 : e\n"
                                    "  s5 --> Root : e\n");
    RunResult composite = runFsm2dot({"--format=mermaid"}, "{ (as) * A : as * }");
    EXPECT_EQ(composite.standardOutput, "stateDiagram-v2\n"
                                        "  classDef superState stroke-dasharray: 5 5\n"
                                        "  [*] --> A\n"
                                        "  state \"as\" as s1\n"
                                        "  state s1 {\n"
                                        "    A\n"
                                        "  }\n");
}

// An alias never takes a name that a state of the machine bears.
TEST(Fsm2dot, GivesAMisreadNameAnAliasNoStateBears) {
    RunResult result =
        runFsm2dot({"--format=mermaid"}, "{ note { e s1 { } } s1 { f s1_ { } } s1_ * }");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "stateDiagram-v2\n"
                                     "  [*] --> s1__\n"
                                     "  state \"note\" as s1__\n"
                                     "  s1\n"
                                     "  s1_\n"
                                     "  s1__ --> s1 : e\n"
                                     "  s1 --> s1_ : f\n");
}

// The PlantUML form: every state declared first, in composite states nested as declared (a super
// state with no sub state an empty one), then the start arrow and every transition at the top,
// a super state's own from its composite's frame; aliases for names PlantUML would misread.
class ExpectedPlantUml : public ::testing::TestWithParam<std::string> {};

TEST_P(ExpectedPlantUml, WritesExactlyTheExpectedText) {
    std::string base = std::string(DOT_DIRECTORY) + "/" + GetParam();
    std::string expected = readFile(base + ".puml");
    RunResult fromFile = runFsm2dot({"--format=plantuml", base + ".fsm"});
    EXPECT_EQ(fromFile.exitStatus, 0);
    EXPECT_EQ(fromFile.standardOutput, expected);
    EXPECT_EQ(fromFile.standardError, "");
    EXPECT_TRUE(fromFile.files.empty());
    RunResult fromInput = runFsm2dot({"--format", "plantuml"}, readFile(base + ".fsm"));
    EXPECT_EQ(fromInput.exitStatus, 0);
    EXPECT_EQ(fromInput.standardOutput, expected);
}

INSTANTIATE_TEST_SUITE_P(Descriptions, ExpectedPlantUml,
                         ::testing::Values("turnstile", "washer", "alarm", "names", "tcp"),
                         [](const auto& info) { return info.param; });

// "remove", in any case, at the head of a line swallows the arrow after it; "__" in a shown
// text would underline what follows, so it is escaped, and a name with it gets an alias, which
// no state bears. The highlighted state takes its colours where it is declared; a super state
// chosen as the initial state gets no start arrow.
TEST(Fsm2dot, GivesPlantUmlsOwnWordsAnAliasAndEscapesUnderlines) {
    RunResult result =
        runFsm2dot({"--format=plantuml", "--highlight=a__b"},
                   "{ remove { e a__b { } } a__b { x__y__z s1 {} } s1 { e Remove {} } Remove * "
                   "(Hide) { } }");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "@startuml\n"
                                     "hide empty description\n"
                                     "state \"remove\" as s1_\n"
                                     "state \"a~__b\" as s2 #ffe08a;line:b35900;line.bold\n"
                                     "state s1\n"
                                     "state \"Remove\" as s4\n"
                                     "state \"Hide\" as s5 {\n"
                                     "}\n"
                                     "[*] --> s1_\n"
                                     "s1_ --> s2 : e\n"
                                     "s2 --> s1 : x~__y~__z\n"
                                     "s1 --> s4 : e\n"
                                     "@enduml\n");
    RunResult superInitial =
        runFsm2dot({"--format=plantuml"}, "Initial S { (S) * A : S { e A { } } }");
    EXPECT_EQ(superInitial.standardOutput, "@startuml\n"
                                           "hide empty description\n"
                                           "state S {\n"
                                           "  state A\n"
                                           "}\n"
                                           "A --> A : e\n"
                                           "@enduml\n");
}

const char* const usageText =
    "Usage: fsm2dot [--format=dot|mermaid|plantuml] [--highlight=STATE] [FILE]\n"
    "Draw the finite state machine described in FILE, or on standard\n"
    "input, as a Graphviz DOT graph, a Mermaid or a PlantUML state diagram.\n"
    "\n"
    "  --format=dot       a graph for Graphviz's dot (the default)\n"
    "  --format=mermaid   a stateDiagram-v2 for Mermaid\n"
    "  --format=plantuml  a state diagram for PlantUML\n"
    "  --highlight=STATE  mark the concrete state STATE, filled and bold\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n";

TEST(Fsm2dotCommandLine, HelpAndVersionGoToStandardOutputAndReadNothing) {
    RunResult help = runFsm2dot({"--help"}, "not a description");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardOutput, usageText);
    EXPECT_EQ(help.standardError, "");
    RunResult version = runFsm2dot({"--format=mermaid", "--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.standardOutput.substr(0, version.standardOutput.find('\n')),
              std::string("fsm2dot (fsm2cpp) ") + FSM2CPP_VERSION);
    EXPECT_NE(version.standardOutput.find("\nLicence: MIT."), std::string::npos);
    EXPECT_EQ(version.standardError, "");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;
};

void PrintTo(const UsageCase& usage, std::ostream* out) {
    *out << usage.name;
}

class UsageError : public ::testing::TestWithParam<UsageCase> {};

const char* const tryHelp = "Try 'fsm2dot --help' for more information.\n";

TEST_P(UsageError, EndsWithStatusTwoAndThePointerToTheHelp) {
    RunResult result = runFsm2dot(GetParam().arguments, "{ A * }");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "fsm2dot: " + GetParam().problem + "\n" + tryHelp);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    ::testing::Values(
        UsageCase{"UnknownOption", {"-x"}, "unrecognized option '-x'"},
        UsageCase{"UnknownFormat", {"--format=svg"}, "unknown format 'svg'"},
        UsageCase{"EmptyFormat", {"--format="}, "--format needs a format"},
        UsageCase{"FormatWithoutValue", {"--format"}, "--format needs a format"},
        UsageCase{"TwoFiles", {"a.fsm", "b.fsm"}, "more than one file: 'b.fsm'"},
        // An unknown option is refused even after a valid one and a file.
        UsageCase{
            "OptionAfterFile", {"a.fsm", "--formats=dot"}, "unrecognized option '--formats=dot'"},
        UsageCase{"HighlightWithoutValue", {"--highlight"}, "--highlight needs a state"},
        UsageCase{"EmptyHighlight", {"--highlight="}, "--highlight needs a state"},
        // Which states there are is known once the description is read: "{ A * }" has A only.
        UsageCase{"HighlightOfAnUnknownState",
                  {"--highlight=B"},
                  "--highlight: the machine has no state 'B'"},
        UsageCase{"HighlightIsCaseSensitive",
                  {"--highlight", "a"},
                  "--highlight: the machine has no state 'a'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A super state is never the current state, so it is refused as one; a description that fails
// fails first, with fsm2cpp's texts and status, whatever the highlight names.
TEST(Fsm2dotCommandLine, RefusesToHighlightASuperStateAndReadsTheDescriptionFirst) {
    RunResult super = runFsm2dot({"--highlight=S"}, "{ A * (S) * }");
    EXPECT_EQ(super.exitStatus, 2);
    EXPECT_EQ(super.standardOutput, "");
    EXPECT_EQ(super.standardError, "fsm2dot: --highlight: 'S' is a super state, which is never "
                                   "the current state; name a concrete state\n" +
                                       std::string(tryHelp));
    RunResult broken = runFsm2dot({"--highlight=Nowhere"}, "{ A ! }");
    EXPECT_EQ(broken.exitStatus, 1);
    EXPECT_EQ(broken.standardError, "!Line 1:syntax error\n");
}

// The highlighted state is filled and drawn bold in DOT, and takes a class of that style in
// Mermaid, at the top of the diagram, where Mermaid applies classes, even to a sub state.
TEST(Fsm2dot, HighlightsOneConcreteStateInBothFormats) {
    const char* description = "{ A { go B {} } (S) { } B : S { back A {} } }";
    RunResult graph = runFsm2dot({"--highlight=B"}, description);
    EXPECT_EQ(graph.exitStatus, 0);
    EXPECT_NE(
        graph.standardOutput.find(
            "\n    B [style=\"rounded,filled,bold\", fillcolor=\"#ffe08a\", penwidth=2.5];\n"),
        std::string::npos);
    EXPECT_EQ(graph.standardOutput.find("A [style"), std::string::npos);
    RunResult diagram = runFsm2dot({"--format=mermaid", "--highlight", "B"}, description);
    EXPECT_EQ(diagram.exitStatus, 0);
    EXPECT_EQ(diagram.standardOutput,
              "stateDiagram-v2\n"
              "  classDef superState stroke-dasharray: 5 5\n"
              "  classDef highlighted fill:#ffe08a,stroke:#b35900,stroke-width:3px\n"
              "  [*] --> A\n"
              "  A\n"
              "  state S {\n"
              "    B\n"
              "  }\n"
              "  A --> B : go\n"
              "  B --> A : back\n"
              "  class B highlighted\n");
    RunResult plain = runFsm2dot({}, description);
    EXPECT_EQ(plain.standardOutput.find("#ffe08a"), std::string::npos);
}

TEST(Fsm2dotCommandLine, ReadsTheNamedFileOrStandardInputAlike) {
    std::string description = readFile(std::string(DOT_DIRECTORY) + "/alarm.fsm");
    std::string expected = readFile(std::string(DOT_DIRECTORY) + "/alarm.dot");
    TemporaryDirectory directory;
    writeFile(directory.path() + "/-x.fsm", description);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-"}, {"--format=dot"}, {"--format=dot", "-"}}) {
        RunResult result = runFsm2dot(arguments, description);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, expected);
    }
    // After "--" a name that starts with "-" is a file.
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    inDirectory.arguments = {"--", "-x.fsm"};
    RunResult dashed = runProgram(fsm2dotPath(), "{}", inDirectory);
    EXPECT_EQ(dashed.exitStatus, 0);
    EXPECT_EQ(dashed.standardOutput, expected);
}

TEST(Fsm2dotCommandLine, ReportsAFileThatCannotBeRead) {
    TemporaryDirectory directory;
    std::string missing = directory.path() + "/missing.fsm";
    RunResult absent = runFsm2dot({missing}, "{}");
    EXPECT_EQ(absent.exitStatus, 1);
    EXPECT_EQ(absent.standardOutput, "");
    EXPECT_EQ(absent.standardError, "fsm2dot: " + missing + ": No such file or directory\n");
    RunResult folder = runFsm2dot({"--format=mermaid", directory.path()}, "{}");
    EXPECT_EQ(folder.exitStatus, 1);
    EXPECT_EQ(folder.standardOutput, "");
    EXPECT_EQ(folder.standardError, "fsm2dot: " + directory.path() + ": Is a directory\n");
}

// A description read from a file fails as it does on standard input, in either format.
TEST(Fsm2dotCommandLine, FailsOnAFileAsOnStandardInput) {
    TemporaryDirectory directory;
    std::string file = directory.path() + "/bad.fsm";
    writeFile(file, "FSMName Door;\n{\n  Closed { open Opened ! }\n");
    for (const char* format : {"--format=dot", "--format=mermaid", "--format=plantuml"}) {
        RunResult result = runFsm2dot({format, file});
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, ";!Line 3:syntax error\n");
    }
}

TEST(Fsm2dot, DrawsADescriptionOfNothingAsAnEmptyGraph) {
    RunResult result = runProgram(fsm2dotPath(), "{}");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, emptyGraph);
    EXPECT_EQ(result.standardError, "");
}

// fsm2dot's standard error carries fsm2cpp's standard output and then its standard error, and
// the status is the same. These inputs fail in fsm2cpp's ways, some after echoed characters.
struct FailureCase {
    const char* name;
    std::string input;
    std::string messages; // what fsm2dot writes to standard error
};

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
    std::string input = "FSMName Lamp -\n{\n  Off switch On turnOn\n  On switch Off ;\n"
                        "  turnOff\n}\n%" +
                        std::string(1, '\0');
    RunResult cpp = runProgram(fsm2cppPath(), input);
    RunResult dot = runProgram(fsm2dotPath(), input);
    EXPECT_EQ(dot.exitStatus, 0);
    EXPECT_EQ(dot.standardError, std::string("-;%") + '\0');
    EXPECT_EQ(dot.standardError, cpp.standardOutput + cpp.standardError);
    EXPECT_EQ(dot.standardOutput, "digraph Lamp {\n"
                                  "  rankdir=LR;\n"
                                  "  compound=true;\n"
                                  "  newrank=true;\n"
                                  "  node [shape=box, style=rounded];\n"
                                  "  edge [fontsize=11];\n"
                                  "  Off;\n"
                                  "  _start [shape=circle, style=filled, fillcolor=black, "
                                  "label=\"\", width=0.2];\n"
                                  "  _start -> Off [headport=nw, penwidth=2, arrowhead=vee];\n"
                                  "  On;\n"
                                  "  Off -> On [label=\"switch / turnOn\"];\n"
                                  "  Off -> On [dir=back, label=\"switch / turnOff\"];\n"
                                  "}\n");
    EXPECT_TRUE(dot.files.empty());
}

TEST(Fsm2dot, ReportsAGraphThatCannotBeWritten) {
    RunOptions toFullDevice;
    toFullDevice.standardOutputPath = "/dev/full";
    RunResult result = runProgram(fsm2dotPath(), "{}", toFullDevice);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "standard output: No space left on device\n");
    // A standard output closed before fsm2dot starts loses the graph: that is a failure too.
    RunOptions closed;
    closed.closeStandardOutput = true;
    result = runProgram(fsm2dotPath(), "{}", closed);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "standard output: Bad file descriptor\n");
}

} // namespace
