// Runs that fsm2cpp must fail, one table per fault: a generated file that cannot be created or
// written, a token that outgrows the scanner's buffer, and standard input that cannot be read.
// Each run ends by exit, never by a signal, with status 1, its one report on standard error and
// nothing on standard output; a file is left complete only when the whole description had been
// read before the fault.
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

const std::string run = "exec \"$0\"";
const std::string asNobody = "exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\"";
const std::string asUserBoundByPermissions = "<a user whom write permissions bind>";

// The command line that runs the program as a user whom write permissions bind, or empty when
// there is none: root ignores them, and only root can become another user.
std::string commandLineBoundByPermissions() {
    if (geteuid() != 0)
        return run;
    TemporaryDirectory probe;
    chmod(probe.path().c_str(), 0755);
    RunOptions options;
    options.directory = probe.path();
    RunResult result = runFromShell(fsm2cppPath(), asNobody, "", options);
    return result.standardOutput == "Line 1:syntax error\n" ? asNobody : "";
}

// What one file must hold after the failed run, given what the same input gives without the
// fault ("" when that run does not write the file).
using FileCheck = std::function<std::string(const std::string& accepted)>;

FileCheck exactly(std::string contents) {
    return [contents](const std::string&) { return contents; };
}

const FileCheck asAccepted = [](const std::string& accepted) { return accepted; };

FileCheck acceptedUpTo(std::size_t size) {
    return [size](const std::string& accepted) { return accepted.substr(0, size); };
}

const FileCheck notAFile = exactly("<not a file>"); // how readFiles shows a directory or a device

using Prepare = std::function<void(const std::string& directory)>; // sets up the run's directory

void nothing(const std::string&) {}

Prepare directoryAt(const std::string& name) {
    return [name](const std::string& directory) { fs::create_directory(directory + "/" + name); };
}

Prepare fileAt(const std::string& name, const std::string& contents) {
    return [name, contents](const std::string& directory) {
        writeFile(directory + "/" + name, contents);
    };
}

Prepare fullDiskAt(const std::string& name) {
    return [name](const std::string& directory) {
        fs::create_symlink("/dev/full", directory + "/" + name);
    };
}

Prepare both(Prepare first, Prepare second) {
    return [first, second](const std::string& directory) {
        first(directory);
        second(directory);
    };
}

void readOnly(const std::string& directory) {
    chmod(directory.c_str(), 0555);
}

enum class Input {
    Piped,          // the input through a pipe, then its end
    FailingAfterIt, // the input, then a read that fails
};

struct Failure {
    std::string name;
    std::string input;
    std::string standardError;
    std::map<std::string, FileCheck> files; // what the directory holds afterwards
    std::string commandLine = run;          // how the shell starts fsm2cpp, which is "$0"
    Prepare prepare = nothing;
    Input standardInput = Input::Piped;
};

void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

void expectFailure(const Failure& failure) {
    std::string commandLine = failure.commandLine;
    if (commandLine == asUserBoundByPermissions)
        commandLine = commandLineBoundByPermissions();
    if (commandLine.empty())
        GTEST_SKIP() << "needs a user other than root, and setpriv to become one";

    TemporaryDirectory directory;
    failure.prepare(directory.path());
    RunOptions options;
    options.directory = directory.path();
    if (failure.standardInput == Input::FailingAfterIt)
        options.standardInputDescriptor = descriptorFailingAfter(failure.input);
    RunResult result = runFromShell(fsm2cppPath(), commandLine, failure.input, options);
    if (options.standardInputDescriptor >= 0)
        close(options.standardInputDescriptor);

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, failure.standardError);
    Files accepted = runProgram(fsm2cppPath(), failure.input).files;
    Files expected;
    for (const auto& [name, check] : failure.files)
        expected[name] = check(accepted[name]);
    EXPECT_EQ(result.files, expected);
}

const std::string door = "FSMName Door\nContext DoorControl\n{ Closed open Closed {} }\n";

// ---------------------------------------------------------------------------------------------
// A generated file that cannot be created or written: the perror-form report for that file. The
// implementation file is created first, then the header, which is written and closed before the
// implementation text is written.

class OutputFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(OutputFailures, ReportTheFileAndItsCause) {
    expectFailure(GetParam());
}

std::vector<Failure> outputFailures() {
    std::string longVersionLine = "Version " + std::string(1100, 'v') + "\n";
    return {
        {"ImplementationNameTakenByDirectory",
         door,
         "door.cpp: Is a directory\n",
         {{"door.cpp", notAFile}},
         run,
         directoryAt("door.cpp")},
        {"HeaderNameTakenByDirectory",
         door,
         "door.h: Is a directory\n",
         {{"door.cpp", exactly("")}, {"door.h", notAFile}},
         run,
         directoryAt("door.h")},
        {"HeaderNameTakenByDirectoryEmptiesAnOldImplementation",
         door,
         "door.h: Is a directory\n",
         {{"door.cpp", exactly("")}, {"door.h", notAFile}},
         run,
         both(fileAt("door.cpp", "old contents"), directoryAt("door.h"))},
        // With standard error closed the report is lost; it must not land in a generated file.
        {"HeaderNameTakenByDirectoryWithStandardErrorClosed",
         door,
         "",
         {{"door.cpp", exactly("")}, {"door.h", notAFile}},
         run + " 2>&-",
         directoryAt("door.h")},
        {"ReadOnlyDirectory",
         door,
         "door.cpp: Permission denied\n",
         {},
         asUserBoundByPermissions,
         readOnly},
        {"MachineNameTooLongForAFileName",
         "FSMName " + std::string(300, 'M') + " { }",
         "m" + std::string(299, 'M') + ".cpp: File name too long\n",
         {}},
        {"ImplementationOnFullDisk",
         door,
         "door.cpp: No space left on device\n",
         {{"door.cpp", notAFile}, {"door.h", asAccepted}},
         run,
         fullDiskAt("door.cpp")},
        {"HeaderOnFullDisk",
         door,
         "door.h: No space left on device\n",
         {{"door.cpp", exactly("")}, {"door.h", notAFile}},
         run,
         fullDiskAt("door.h")},
        // sh counts the limit in blocks of 512 bytes. The header of door is 881 bytes.
        {"HeaderBeyondFileSizeLimit",
         door,
         "door.h: File too large\n",
         {{"door.cpp", exactly("")}, {"door.h", acceptedUpTo(512)}},
         "ulimit -f 1 && " + run},
        // The version text makes only the implementation file longer than the limit.
        {"ImplementationBeyondFileSizeLimit",
         longVersionLine + door,
         "door.cpp: File too large\n",
         {{"door.cpp", acceptedUpTo(1024)}, {"door.h", asAccepted}},
         "ulimit -f 2 && " + run},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputFailures, ::testing::ValuesIn(outputFailures()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The scanner's buffer: the current token and what the scanner examines beyond it must fit in
// 16,382 bytes: one byte after a name or after a comment's or version line's line feed, and the
// whole line after "/*" or a version word. The longest text of each kind is kept whole; one
// byte more ends the run at once.

const std::size_t window = 16382;
const std::string overflow = "fatal error - scanner input buffer overflow\n";
const std::string plainDescription = "FSMName M\n{\n}\n";

struct Limit {
    std::string name;
    std::string longest; // the longest description of its kind that is accepted
    std::string tooLong; // the same with one byte more
    std::vector<std::pair<std::string, std::string>> shows; // a file and a text it holds
    bool filesAsPlain = false; // the files are those of plainDescription
};

void PrintTo(const Limit& limit, std::ostream* out) {
    *out << limit.name;
}

std::vector<Limit> limits() {
    std::string name(window - 1, 'n');
    std::string line = "Version " + std::string(window - 10, 'v'); // with "\n": window - 1
    std::string versionDefinition = "static char _versID[] = \"" + line + "\";\n";
    // A line comment of window - 1 bytes with its line feed, and a block comment line of window
    // bytes from its "/*" through its line feed, whose close may stand anywhere on it.
    std::string lineComment = "//" + std::string(window - 4, 'c') + "\n";
    std::string blockComment = "/* " + std::string(window - 6, 'b') + "*/\n";
    std::string shortBlockComment = "/**/" + std::string(window - 5, ' ') + "\n";
    auto longer = [](std::string comment) { return comment.insert(2, " "); };
    return {
        {"StateName",
         "FSMName M\n{\n" + name + " *\n}\n",
         "FSMName M\n{\n" + name + "n *\n}\n",
         {{"m.h", "class M" + name + "State : public MState {"},
          {"m.h", "{return(\"" + name + "\");};"}}},
        {"VersionLine",
         "FSMName M\n" + line + "\n{\n}\n",
         "FSMName M\n" + line + "v\n{\n}\n",
         {{"m.cpp", versionDefinition}}},
        {"VersionLineBeforeCarriageReturnAndLineFeed",
         "FSMName M\n" + line + "\r\n{\n}\n",
         "FSMName M\n" + line + "v\r\n{\n}\n",
         {{"m.cpp", versionDefinition}}},
        {"LineComment",
         lineComment + plainDescription,
         longer(lineComment) + plainDescription,
         {},
         true},
        {"BlockComment",
         blockComment + plainDescription,
         longer(blockComment) + plainDescription,
         {},
         true},
        {"ShortBlockCommentOnALongLine",
         shortBlockComment + plainDescription,
         longer(shortBlockComment) + plainDescription,
         {},
         true},
    };
}

class LongestTexts : public ::testing::TestWithParam<Limit> {};

TEST_P(LongestTexts, AreKeptWhole) {
    const Limit& limit = GetParam();
    RunResult result = runProgram(fsm2cppPath(), limit.longest);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    for (const auto& [file, text] : limit.shows) {
        EXPECT_NE(result.files[file].find(text), std::string::npos) << file;
    }
    if (limit.filesAsPlain) {
        EXPECT_EQ(result.files, runProgram(fsm2cppPath(), plainDescription).files);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongestTexts, ::testing::ValuesIn(limits()),
                         [](const auto& info) { return info.param.name; });

class ScannerOverflows : public ::testing::TestWithParam<Failure> {};

TEST_P(ScannerOverflows, EndTheRunAtOnce) {
    expectFailure(GetParam());
}

std::vector<Failure> scannerOverflows() {
    // Each text is the shortest of its kind that does not fit: a name and the byte after it, a
    // line comment or version line through its line feed, a block comment's line from "/*"
    // through its line feed and one more.
    std::string longName(window, 'n');
    std::string longComment = "//" + std::string(window - 3, 'c') + "\n";
    std::string longVersion = "Version" + std::string(window - 8, 'v') + "\n";
    std::string longBlockComment = "/*" + std::string(window - 4, 'b') + "*/\n";
    std::vector<Failure> failures = {
        {"LongName", "FSMName " + longName + " { }\n", overflow, {}},
        {"LongLineComment", longComment + "{ }\n", overflow, {}},
        {"LongVersionLine", longVersion + "{ }\n", overflow, {}},
        {"LongBlockCommentLine", longBlockComment + "{ }\n", overflow, {}},
        // The files were complete before the overflow; the status still tells of it.
        {"LongLineAfterDescription",
         door + longComment,
         overflow,
         {{"door.cpp", asAccepted}, {"door.h", asAccepted}}},
        // What came before counts for nothing, and the syntax error that the rest of the input
        // holds is never reported.
        {"OverflowInsideAnActionList",
         "FSMName M\nContext C\n{\n  A {\n    go B { " + std::string(window, 'a') + " }\n  }\n} }",
         overflow,
         {}},
    };
    for (const Limit& limit : limits())
        failures.push_back({"LongestPlusOne" + limit.name, limit.tooLong, overflow, {}});
    return failures;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScannerOverflows, ::testing::ValuesIn(scannerOverflows()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Standard input that cannot be read. The scanner examines the character after every token
// before it returns it, so a read that fails right after the closing "}" fails the run before
// any file is created.

class ReadFailures : public ::testing::TestWithParam<Failure> {};

TEST_P(ReadFailures, EndTheRunWithTheScannersReport) {
    expectFailure(GetParam());
}

const std::string readFailed = "read() in flex scanner failed\n";

const Failure readFailures[] = {
    {"StandardInputIsADirectory", door, readFailed, {}, run + " < ."},
    {"StandardInputOpenOnlyForWriting", door, readFailed, {}, run + " 0>/dev/null"},
    {"InsideAName", "FSMName M { A", readFailed, {}, run, nothing, Input::FailingAfterIt},
    {"RightAfterTheClosingBrace",
     "FSMName M { }",
     readFailed,
     {},
     run,
     nothing,
     Input::FailingAfterIt},
    // The line feed after the "}" completes the description; the token after it fails.
    {"AfterTheCharacterAfterTheClosingBrace",
     door,
     readFailed,
     {{"door.cpp", asAccepted}, {"door.h", asAccepted}},
     run,
     nothing,
     Input::FailingAfterIt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadFailures, ::testing::ValuesIn(readFailures),
                         [](const auto& info) { return info.param.name; });

} // namespace
