// The generator's rules that the golden files do not show on their own: file names, include
// order, the initial state, delete lines and version text. Failed file creation and writes have
// their table in failures_test.cpp.
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Splits at line feeds and drops them, so "a\nb\n" gives two lines and empty text gives none. The
// tests index the result directly, which is valid only when the text has that many lines.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// The lines of the text that begin with the prefix, in order.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> result;
    // compare() clamps the count to the line's length, so a line shorter than the prefix is
    // unequal rather than out of range.
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(line);
    return result;
}

// One machine name with the two file names it must produce. The label becomes part of the test's
// name, so it must be unique and hold only letters and digits.
struct FileNameCase {
    const char* label;
    const char* fsmName;
    const char* header;
    const char* implementation;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FileNameCase.
void PrintTo(const FileNameCase& c, std::ostream* out) {
    *out << c.label;
}

class FileNames : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(FileNames, OnlyTheFirstCapitalIsLowered) {
    const FileNameCase& c = GetParam();
    // An empty name drops the keyword too: the input is then just " { }" and the files are ".h"
    // and ".cpp".
    std::string description = std::string(*c.fsmName ? "FSMName " : "") + c.fsmName + " { }";
    RunResult result = runProgram(fsm2cppPath(), description);
    ASSERT_EQ(result.exitStatus, 0);
    // The size together with the two counts proves that nothing else was written. These are
    // assertions because operator[] below would insert an empty text for a missing file, and
    // indexing its lines would then be out of range.
    ASSERT_EQ(result.files.size(), 2u);
    ASSERT_EQ(result.files.count(c.header), 1u);
    ASSERT_EQ(result.files.count(c.implementation), 1u);
    const std::string& header = result.files[c.header];
    // Only the file name is lowered. The guard and the class names keep the capitals: DOOR gives
    // dOOR.h but _H_DOOR and DOORState.
    EXPECT_EQ(lines(header)[0], std::string("#ifndef _H_") + c.fsmName);
    // Index 5 follows two guard lines, the stddef include, the forward declaration and a blank
    // line. A Header entry in the description would add an include and shift it.
    EXPECT_EQ(lines(header)[5], std::string("class ") + c.fsmName + "State {");
    EXPECT_EQ(lines(result.files[c.implementation])[0],
              std::string("#include \"") + c.header + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNames,
    ::testing::Values(FileNameCase{"Capitalised", "DoorLock", "doorLock.h", "doorLock.cpp"},
                      FileNameCase{"AllCapitals", "DOOR", "dOOR.h", "dOOR.cpp"},
                      FileNameCase{"Lowercase", "door", "door.h", "door.cpp"},
                      FileNameCase{"PointAndUnderscore", "Z9._x", "z9._x.h", "z9._x.cpp"},
                      FileNameCase{"NoMachineName", "", ".h", ".cpp"}),
    [](const auto& info) { return std::string(info.param.label); });

// The second a.h neither adds a line nor moves the first one: the order of first mention is a, b,
// c, which reversed gives c, b, a. Had the repeat counted as newer, a.h would stand before b.h.
TEST(Header, IncludesComeOncePerFileNewestFirstAfterStddef) {
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M Header a.h Header b.h\nHeader a.h Header c.h { }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "#include"),
              (std::vector<std::string>{"#include <stddef.h>", "#include \"c.h\"",
                                        "#include \"b.h\"", "#include \"a.h\""}));
}

// The states text follows the FSMName line and may open with Initial. The constructorState is the
// bare state name, without the machine prefix or the State suffix; empty stands for the base class
// itself.
struct InitialCase {
    const char* name;
    const char* states;
    const char* constructorState;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const InitialCase& c, std::ostream* out) {
    *out << c.name;
}

class InitialState : public ::testing::TestWithParam<InitialCase> {};

TEST_P(InitialState, ConstructorStartsThere) {
    RunResult result =
        runProgram(fsm2cppPath(), std::string("FSMName M\n") + GetParam().states + "\n");
    ASSERT_EQ(result.exitStatus, 0) << result.standardOutput;
    // The space after the tab keeps the destructor's "\t~M()" out of the match. Comparing whole
    // vectors also demands exactly one constructor; for S2 it must start from
    // MS2State::instance().
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "\t M()"),
              std::vector<std::string>{std::string("\t M(): itsState( M") +
                                       GetParam().constructorState +
                                       "State::instance() ){}   // ctor"});
}

// Without Initial, the first concrete state mentioned wins, and being a transition target counts
// as a mention. In "{ (S) { go B { } } A * B : S * }" the parenthesised S is passed over and B is
// named inside it before A's head, so B wins. In the second case A's own head comes before its
// target B, so A wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialState,
    ::testing::Values(
        InitialCase{"FirstConcreteDeclared", "{ (S1) { } S2 * S3 * }", "S2"},
        InitialCase{"TargetMentionedBeforeDeclaration", "{ (S) { } A { e B { } } B * }", "A"},
        InitialCase{"TargetMentionedFirstWins", "{ (S) { go B { } } A * B : S * }", "B"},
        InitialCase{"TargetMentionedFirstWinsOverDerivedState",
                    "{ (S) { go B { } } A : S * B : S * }", "B"},
        InitialCase{"InitialGiven", "Initial S3 { S2 * S3 * }", "S3"},
        InitialCase{"LastInitialWins", "Initial S2 Initial S3 { S2 * S3 * }", "S3"},
        InitialCase{"NoConcreteState", "{ (S) { } }", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The state instances are shared by every machine: the destructor deletes none of them, and
// each instance() makes its instance once, the same way for every concrete state.
TEST(Header, DestructorDeletesNoSharedInstance) {
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M { A { e C { } } (S) { } B : S * C * (T) : S * }");
    ASSERT_EQ(result.exitStatus, 0);
    // Matching through "private:" pins the destructor's whole body, so a statement added to it
    // would break the match.
    EXPECT_NE(result.files["m.h"].find("\t~M() {\n\t}\n  private:\n"), std::string::npos);
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "\t\t"), std::vector<std::string>{});
    // Instances follow the order of the state heads, newest top-level state first. C comes before
    // B although A's transition mentions C early, because its place is set by its own head, after
    // S. The parenthesised S and T get no instance.
    EXPECT_EQ(linesStartingWith(result.files["m.cpp"], "\tstatic "),
              (std::vector<std::string>{"\tstatic MCState *const theInstance = new MCState();",
                                        "\tstatic MBState *const theInstance = new MBState();",
                                        "\tstatic MAState *const theInstance = new MAState();"}));
}

TEST(Implementation, VersionTextIsWrittenUnescaped) {
    // A version text runs to the end of its line, so quotes, the backslash, the comment marks and
    // the first "{ }" all belong to it. The machine's body is the "{ }" on the last line.
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M\nVersion \"1.0\" \\ /* x */ { }\n// later\n{ }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(lines(result.files["m.cpp"])[1],
              "static char _versID[] = \"Version \"1.0\" \\ /* x */ { }\";");
}

// The keyword is recognised in any of these spellings, even running on into more letters as in
// "versioned", and is copied as written. It may also follow FSMName on the same line.
TEST(Implementation, LastVersionLineWinsAndKeepsItsKeyword) {
    RunResult result = runProgram(fsm2cppPath(), "VERSION one\nFSMName M versioned two\n{ }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(lines(result.files["m.cpp"])[1], "static char _versID[] = \"versioned two\";");
}

TEST(Header, LastMachineNameAndContextWin) {
    RunResult result = runProgram(fsm2cppPath(), "FSMName A Context B\nFSMName M Context C { }");
    ASSERT_EQ(result.exitStatus, 0);
    ASSERT_EQ(result.files.count("m.h"), 1u);
    // Two files in total means that the replaced name A left no a.h or a.cpp behind.
    EXPECT_EQ(result.files.size(), 2u);
    // The space and colon in the prefix exclude the forward declaration "class M;" and the state
    // classes.
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "class M :"),
              std::vector<std::string>{"class M : public C {"});
}

// A reopened state keeps the place and super state of its first head, whatever super state the
// later head names.
TEST(Header, ReopenedStatesKeepTheirFirstSuperState) {
    // A is first headed under S, so the later ": T" does not move it. B is first headed with no
    // super state, so it stays at top level despite its later ": T".
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M { (S) * (T) * A : S * A : T * B * B : T * }");
    ASSERT_EQ(result.exitStatus, 0);
    // Top-level states newest first, each followed by its sub states.
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "class M"),
              (std::vector<std::string>{
                  "class M;", "class MState {", "class MBState : public MState {",
                  "class MTState : public MState {", "class MSState : public MState {",
                  "class MAState : public MSState {", "class M : public  {"}));
}

TEST(Generator, LongNamesAreKeptWhole) {
    // The long name is used both as a state's head and as that state's own target, so a cut in
    // either place would show. A transition to the same state still writes its SetState line,
    // which is the one compared.
    std::string state(5000, 's');
    state[0] = 'S';
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M { " + state + " { e " + state + " { act } } }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(result.files["m.cpp"], "\tSetState( c, *M"),
              std::vector<std::string>{"\tSetState( c, *M" + state + "State::instance() );"});
}

} // namespace
