// The scanner's buffer limits and fatal messages, through the real binary: a long name, comment or
// version line that fits is kept whole; one byte more ends the run at once with status 1.
#include "support/process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string overflow = "fatal error - scanner input buffer overflow\n";

// The scanner holds a token and what it examines beyond it in 16,382 bytes: one byte after a name
// or a line's line feed, and the whole line after "/*".
const std::size_t window = 16382;
const std::string plainDescription = "FSMName M\n{\n}\n";

void expectOverflow(const std::string& input) {
    RunResult result = runProgram(fsm2cppPath(), input);
    EXPECT_EQ(result.standardError, overflow);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.files.empty());
}

RunResult expectAccepted(const std::string& input) {
    RunResult result = runProgram(fsm2cppPath(), input);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.exitStatus, 0);
    return result;
}

TEST(ScannerLimits, LongestStateName) {
    std::string name(window - 1, 'n');
    RunResult result = expectAccepted("FSMName M\n{\n" + name + " *\n}\n");
    EXPECT_NE(result.files["m.h"].find("class M" + name + "State : public MState {"),
              std::string::npos);
    EXPECT_NE(result.files["m.h"].find("{return(\"" + name + "\");};"), std::string::npos);

    expectOverflow("FSMName M\n{\n" + name + "n *\n}\n");
}

TEST(ScannerLimits, LongestVersionLine) {
    std::string line = "Version " + std::string(window - 10, 'v'); // with "\n": window - 1
    std::string versionDefinition = "static char _versID[] = \"" + line + "\";\n";
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        RunResult result = expectAccepted("FSMName M\n" + line + lineEnd + "{\n}\n");
        EXPECT_NE(result.files["m.cpp"].find(versionDefinition), std::string::npos);

        expectOverflow("FSMName M\n" + line + "v" + lineEnd + "{\n}\n");
    }
}

TEST(ScannerLimits, LongestComments) {
    RunResult plain = runProgram(fsm2cppPath(), plainDescription);
    ASSERT_EQ(plain.exitStatus, 0);

    // A line comment of window - 1 bytes with its line feed, and a block comment line of window
    // bytes from its "/*" through its line feed, whose close may stand anywhere on it.
    std::string lineComment = "//" + std::string(window - 4, 'c') + "\n";
    std::string blockComment = "/* " + std::string(window - 6, 'b') + "*/\n";
    std::string shortBlockComment = "/**/" + std::string(window - 5, ' ') + "\n";
    for (const std::string& comment : {lineComment, blockComment, shortBlockComment}) {
        SCOPED_TRACE(comment.substr(0, 4));
        RunResult result = expectAccepted(comment + plainDescription);
        EXPECT_EQ(result.files, plain.files);

        std::string longer = comment;
        longer.insert(2, " ");
        expectOverflow(longer + plainDescription);
    }
}

// The overflow ends the run where it happens: what came before counts for nothing, and the
// syntax error that the rest of the input holds is never reported.
TEST(ScannerLimits, OverflowEndsTheRunAtOnce) {
    expectOverflow("FSMName M\nContext C\n{\n  A {\n    go B { " + std::string(window, 'a') +
                   " }\n  }\n} }");
}

// Runs fsm2cpp in a fresh directory with the given descriptor as its standard input.
RunResult runWithStandardInput(int descriptor) {
    TemporaryDirectory work, streams;
    std::string program = fsm2cppPath();
    std::string outputPath = streams.path() + "/stdout";
    std::string errorPath = streams.path() + "/stderr";
    pid_t child = fork();
    if (child == 0) {
        int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int error = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output < 0 || error < 0 || dup2(descriptor, 0) < 0 || dup2(output, 1) < 0 ||
            dup2(error, 2) < 0 || chdir(work.path().c_str()) != 0)
            _exit(127);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    RunResult result;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return result;
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.standardOutput = readFile(outputPath);
    result.standardError = readFile(errorPath);
    result.files = readFiles(work.path());
    return result;
}

TEST(ScannerLimits, ReadFailure) {
    TemporaryDirectory directory;
    int descriptor = open(directory.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descriptor, 0);
    RunResult result = runWithStandardInput(descriptor);
    close(descriptor);
    EXPECT_EQ(result.standardError, "read() in flex scanner failed\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.files.empty());
}

} // namespace
