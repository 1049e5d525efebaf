// The generator's rules that the golden files do not show on their own: file names, include
// order, the initial state, delete lines, version text, and failed file creation and writes.
#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Splits at line feeds and drops them. A line feed at the end adds no empty line, and an empty
// text gives no lines. The tests index the result from zero, so [1] is the second line of a file.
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
    // compare looks at no more than prefix.size() characters, so a line shorter than the prefix
    // simply differs, and position 0 is valid even for an empty line.
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            result.push_back(line);
    return result;
}

struct FileNameCase {
    const char* label;
    // Empty stands for a description with no FSMName item at all.
    const char* fsmName;
    const char* header;
    const char* implementation;
};

void PrintTo(const FileNameCase& c, std::ostream* out) {
    *out << c.label;
}

class FileNames : public ::testing::TestWithParam<FileNameCase> {};

// Only the file names change their first letter. The include guard and the class names keep the
// spelling of the description: DOOR gives dOOR.h, but "_H_DOOR" and "class DOORState {".
TEST_P(FileNames, OnlyTheFirstCapitalIsLowered) {
    const FileNameCase& c = GetParam();
    // The keyword is left out together with the name, since FSMName without a name would be a
    // syntax error; the empty case runs " { }".
    std::string description = std::string(*c.fsmName ? "FSMName " : "") + c.fsmName + " { }";
    RunResult result = runProgram(fsm2cppPath(), description);
    ASSERT_EQ(result.exitStatus, 0);
    // Two files in all, with both expected names among them, leaves no room for a third. The
    // counts come before the subscripts below, which would make an empty entry for a name that is
    // absent.
    ASSERT_EQ(result.files.size(), 2u);
    ASSERT_EQ(result.files.count(c.header), 1u);
    ASSERT_EQ(result.files.count(c.implementation), 1u);
    const std::string& header = result.files[c.header];
    EXPECT_EQ(lines(header)[0], std::string("#ifndef _H_") + c.fsmName);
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

// The files are named in the order a, b, a, c. The second a.h neither repeats the line nor moves
// it forward, which would give c, a, b instead of c, b, a.
TEST(Header, IncludesComeOncePerFileNewestFirstAfterStddef) {
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M Header a.h Header b.h\nHeader a.h Header c.h { }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "#include"),
              (std::vector<std::string>{"#include <stddef.h>", "#include \"c.h\"",
                                        "#include \"b.h\"", "#include \"a.h\""}));
}

struct InitialCase {
    const char* name;
    const char* states;
    // The state's name alone; the test puts the machine's M before it and "State" after it, so S2
    // is looked for as MS2State. Empty means that the constructor names plain MState.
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
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "\t M()"),
              std::vector<std::string>{std::string("\t M(): itsState( M") +
                                       GetParam().constructorState +
                                       "State::instance() ){}   // ctor"});
}

// Without Initial, the machine starts in the concrete state mentioned first, even if only as a
// target. In TargetMentionedFirstWins, B is the target of a transition of S before A is declared,
// so B wins although its own declaration comes last. Super states never count, and Initial may
// name a state that is declared later.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialState,
    ::testing::Values(
        InitialCase{"FirstConcreteDeclared", "{ (S1) { } S2 * S3 * }", "S2"},
        InitialCase{"TargetMentionedBeforeDeclaration", "{ (S) { } A { e B { } } B * }", "A"},
        InitialCase{"TargetMentionedFirstWins", "{ (S) { go B { } } A * B : S * }", "B"},
        InitialCase{"InitialGiven", "Initial S3 { S2 * S3 * }", "S3"},
        InitialCase{"LastInitialWins", "Initial S2 Initial S3 { S2 * S3 * }", "S3"},
        InitialCase{"NoConcreteState", "{ (S) { } }", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The concrete states are first mentioned in the order A, C, B, with C as the target of A's
// transition, and the delete lines run the other way. The super states S and T get none.
TEST(Header, DeletesConcreteInstancesInStateNamesOrder) {
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M { A { e C { } } (S) { } B : S * C * (T) : S * }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(result.files["m.h"], "\t\tdelete"),
              (std::vector<std::string>{"\t\tdelete MBState::instance();",
                                        "\t\tdelete MCState::instance();",
                                        "\t\tdelete MAState::instance();"}));
}

// The version text runs to the end of its line, so the quotes, the comment and the first "{ }" all
// belong to it. The description proper is the last "{ }".
TEST(Implementation, VersionTextIsWrittenUnescaped) {
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M\nVersion \"1.0\" \\ /* x */ { }\n// later\n{ }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(lines(result.files["m.cpp"])[1],
              "static char _versID[] = \"Version \"1.0\" \\ /* x */ { }\";");
}

// The keyword is matched in any case and also at the start of a longer word: "versioned two" is a
// version line, even after other items on the same line. It replaces "VERSION one" entirely.
TEST(Implementation, LastVersionLineWinsAndKeepsItsKeyword) {
    RunResult result = runProgram(fsm2cppPath(), "VERSION one\nFSMName M versioned two\n{ }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(lines(result.files["m.cpp"])[1], "static char _versID[] = \"versioned two\";");
}

// The long name belongs to a state, so the file names stay short. It serves as both source and
// target, and the whole line is compared, so a single lost character would show.
TEST(Generator, LongNamesAreKeptWhole) {
    std::string state(5000, 's');
    state[0] = 'S';
    RunResult result =
        runProgram(fsm2cppPath(), "FSMName M { " + state + " { e " + state + " { act } } }");
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(linesStartingWith(result.files["m.cpp"], "\tSetState( c, *M"),
              std::vector<std::string>{"\tSetState( c, *M" + state + "State::instance() );"});
}

// Failed creation or writing of a generated file: the perror-form report for that file on
// standard error, status 1, and never a complete-looking pair.
TEST(OutputFailure, ImplementationNameTakenByADirectory) {
    TemporaryDirectory directory;
    fs::create_directory(directory.path() + "/m.cpp");
    RunOptions options;
    options.directory = directory.path();
    RunResult result = runProgram(fsm2cppPath(), "FSMName M { }", options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "m.cpp: Is a directory\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.files.count("m.h"), 0u); // the header is never touched
}

TEST(OutputFailure, HeaderNameTakenByADirectoryLeavesTheImplementationEmpty) {
    TemporaryDirectory directory;
    fs::create_directory(directory.path() + "/m.h");
    // The old contents show the order of the steps: the implementation is opened first, which
    // empties it, then the header fails to open, and nothing is written to either.
    writeFile(directory.path() + "/m.cpp", "old contents");
    RunOptions options;
    options.directory = directory.path();
    RunResult result = runProgram(fsm2cppPath(), "FSMName M { }", options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "m.h: Is a directory\n");
    EXPECT_EQ(result.files["m.cpp"], "");
}

// The parameter is the generated file whose writes are to fail.
class FullDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(FullDisk, FailsTheRun) {
    TemporaryDirectory directory;
    // The link lets the file be opened and makes writing to it fail, whereas a directory of that
    // name already fails at opening. The report names the generated file, not the device.
    fs::create_symlink("/dev/full", directory.path() + "/" + GetParam());
    RunOptions options;
    options.directory = directory.path();
    RunResult result = runProgram(fsm2cppPath(), "FSMName M { A { e A { x } } }", options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, std::string(GetParam()) + ": No space left on device\n");
}

INSTANTIATE_TEST_SUITE_P(EitherFile, FullDisk, ::testing::Values("m.h", "m.cpp"),
                         [](const auto& info) {
                             // The parameter is a const char*, so it is made a std::string to
                             // compare text and not pointers. "m.h" itself cannot be used, as a
                             // test's name may not hold a point.
                             return std::string(info.param) == "m.h" ? "Header" : "Implementation";
                         });

// Usual Linux file systems allow 255 bytes in a file name. The report names the .cpp file, the
// first to be opened, and gives the name in full.
TEST(OutputFailure, MachineNameTooLongForAFileName) {
    std::string name(300, 'n');
    RunResult result = runProgram(fsm2cppPath(), "FSMName " + name + " { }");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, name + ".cpp: File name too long\n");
    EXPECT_TRUE(result.files.empty());
}

TEST(OutputFailure, DirectoryWithoutWritePermission) {
    // Root is not held back by permission bits, so as root this test needs setpriv to run the
    // compiler as another user.
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "needs root to run the compiler as the user nobody";
    TemporaryDirectory directory;
    chmod(directory.path().c_str(), 0555); // nobody may enter but not write
    RunOptions options;
    options.directory = directory.path();
    std::string program = fsm2cppPath();
    if (geteuid() == 0) {
        // setpriv takes its own options first and then the program, which it runs in its own
        // place, so the input, streams and exit status are those of fsm2cpp.
        options.arguments = {"--reuid=nobody", "--regid=nogroup", "--clear-groups", program};
        program = "/usr/bin/setpriv";
    }
    RunResult result = runProgram(program, "FSMName M { }", options);
    // fsm2cpp's own failure has status 1, so 127 is not mistaken for the result under test.
    if (result.exitStatus == 127)
        GTEST_SKIP() << "the user nobody cannot run " << fsm2cppPath();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardError, "m.cpp: Permission denied\n");
    EXPECT_TRUE(result.files.empty());
}

} // namespace
