// Inputs and surroundings meant to break the compiler. Every run must end in one of two ways:
// status 0 with both files complete, or status 1 with its one exact diagnostic and no file that
// passes for a finished one. No input may crash it, exhaust its stack or make it hold more
// memory than the model needs.
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Address space limits and valgrind do not work on a sanitized program, which reserves
// terabytes of shadow memory and replaces the allocator.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

RunResult runFromShell(const std::string& commandLine, const std::string& input,
                       RunOptions options = {}) {
    return runFromShell(fsm2cppPath(), commandLine, input, options);
}

const std::string run = "exec \"$0\"";

// A description of that many top-level states, S0 first.
std::string manyStates(const std::string& fsmName, int states) {
    std::string description = "FSMName " + fsmName + "\n{\n";
    for (int state = 0; state < states; ++state)
        description += "S" + std::to_string(state) + " *\n";
    return description + "}\n";
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Bytes from a fixed seed: the same bytes on every platform and every run.
std::string randomBytes(std::size_t size, std::uint32_t seed,
                        const std::function<bool(unsigned char)>& allowed) {
    std::mt19937 generator(seed);
    std::string bytes;
    while (bytes.size() < size) {
        auto byte = static_cast<unsigned char>(generator() & 0xFF);
        if (allowed(byte))
            bytes += static_cast<char>(byte);
    }
    return bytes;
}

// Bytes that start no token and no comment, and that text mode passes through unchanged.
bool startsNothing(unsigned char byte) {
    bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    return !letter && byte != '/' && byte != '\r' && byte != 26 &&
           std::string("(){}*:").find(static_cast<char>(byte)) == std::string::npos;
}

// Random bytes that form no token: all of them but blanks and line ends are echoed, then the
// end of the input is a syntax error on the last line.
std::string echoOfTokenlessBytes(const std::string& bytes) {
    std::string echoed;
    int line = 1;
    for (char byte : bytes) {
        if (byte == '\n')
            ++line;
        else if (byte != ' ' && byte != '\t')
            echoed += byte;
    }
    return echoed + "Line " + std::to_string(line) + ":syntax error\n";
}

const std::string door = "FSMName Door\nContext DoorControl\n{ Closed open Closed {} }\n";

using Text = std::function<std::string()>; // made when the case runs, not when it is listed

Text text(std::string value) {
    return [value] { return value; };
}

struct BadInput {
    std::string name;
    Text input;
    std::string commandLine;
    std::string standardOutput;
    std::string standardError;
};

// Failed output, scanner overflows and read failures have their tables in failures_test.cpp.
std::vector<BadInput> badInputs() {
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte)
        allBytes += static_cast<char>(byte);
    std::string echoedBeforeByte26; // 9 is a blank, 10 a line end, 26 ends the input
    for (int byte = 0; byte < 26; ++byte)
        if (byte != 9 && byte != 10)
            echoedBeforeByte26 += static_cast<char>(byte);
    std::string tokenless = randomBytes(1 << 16, 1, startsNothing);

    return {
        {"EveryByteValue", text(allBytes), run, echoedBeforeByte26 + "Line 2:syntax error\n", ""},
        {"RandomBytesThatFormNoToken", text(tokenless), run, echoOfTokenlessBytes(tokenless), ""},
        // Closed, it is opened on /dev/null and so empty.
        {"StandardInputClosed", text(door), run + " <&-", "Line 1:syntax error\n", ""},
        // 600,000 states need some 140 MB; the program itself loads in less than 10.
        {"OutOfMemory", [] { return manyStates("Big", 600000); }, "ulimit -v 65536 && " + run, "",
         "out of dynamic memory\n"},
    };
}

void PrintTo(const BadInput& bad, std::ostream* out) {
    *out << bad.name;
}

class BadInputs : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputs, FailWithTheirDiagnosticAndNoFiles) {
    const BadInput& bad = GetParam();
    if (sanitized && bad.name == "OutOfMemory")
        GTEST_SKIP() << "an address space limit does not work on a sanitized program";

    RunResult result = runFromShell(bad.commandLine, bad.input());

    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.standardOutput, bad.standardOutput);
    EXPECT_EQ(result.standardError, bad.standardError);
    EXPECT_TRUE(result.files.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs, ::testing::ValuesIn(badInputs()),
                         [](const auto& info) { return info.param.name; });

// Random bytes of every value: whatever they hold, the run ends with a diagnostic of its own.
TEST(RandomBytes, EndInOneDiagnostic) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        std::string bytes = randomBytes(1 << 14, seed, [](unsigned char) { return true; });
        RunResult result = runProgram(fsm2cppPath(), "{ " + bytes);
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.standardError, "");
        // Files exist only when a "}" closed the description before the error, and then whole.
        for (const auto& [name, contents] : result.files) {
            if (endsWith(name, ".h")) {
                EXPECT_TRUE(endsWith(contents, "#endif\n")) << name;
            }
        }
        std::size_t lastLine = result.standardOutput.rfind("Line");
        ASSERT_NE(lastLine, std::string::npos);
        EXPECT_TRUE(endsWith(result.standardOutput, "\n"));
        EXPECT_EQ(result.standardOutput.find('\n', lastLine), result.standardOutput.size() - 1);
    }
}

// A million top-level states within 384 MiB of address space, less than the text of the files
// that the run writes: the model is held until the exit, the output is not.
TEST(BigInput, MillionTopLevelStates) {
    std::string limit = sanitized ? "" : "ulimit -v 393216 && ";
    RunResult result = runFromShell(limit + run, manyStates("Big", 1000000));
    ASSERT_EQ(result.signal, 0);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    ASSERT_EQ(result.files.size(), 2u);
    const std::string& header = result.files["big.h"];
    const std::string& implementation = result.files["big.cpp"];
    EXPECT_GT(header.size() + implementation.size(), std::size_t(384) << 20);
    EXPECT_EQ(count(header, "\t\tdelete"), 0u);
    EXPECT_EQ(count(implementation, "State::instance_ = 0;\n"), 1000000u);
    EXPECT_NE(header.find("itsState( BigS0State::instance() )"), std::string::npos);
    EXPECT_TRUE(endsWith(header, "\t~Big() {\n\t}\n  private:\n"
                                 "    BigState* itsState;\n\tvoid SetState( BigState& theState ) "
                                 "{ itsState = &theState; }\n};\n#endif\n"));
    // The depth-first walk meets the first declared state last.
    EXPECT_TRUE(endsWith(implementation, "BigS0State *BigS0State::instance() {\n"
                                         "\tstatic BigS0State *const theInstance = "
                                         "new BigS0State();\n"
                                         "\treturn theInstance;\n}\n"));
}

// A hundred thousand levels of super states on a stack of half a megabyte: no part of the
// compiler may recurse once per level.
TEST(BigInput, HundredThousandNestedSuperStates) {
    const int levels = 100000;
    std::string description = "FSMName Deep\n{\n(L0) *\n";
    for (int level = 1; level < levels; ++level)
        description += "(L" + std::to_string(level) + ") : L" + std::to_string(level - 1) + " *\n";
    description += "Leaf : L" + std::to_string(levels - 1) + " go Leaf {}\n}\n";

    RunResult result = runFromShell("ulimit -s 512 && " + run, description);
    ASSERT_EQ(result.signal, 0);
    ASSERT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    ASSERT_EQ(result.files.size(), 2u);
    const std::string& header = result.files["deep.h"];
    EXPECT_EQ(count(header, " : public DeepL"), std::size_t(levels)); // all but the top level
    EXPECT_NE(header.find("class DeepL99999State : public DeepL99998State {\npublic:\n};\n\n"
                          "class DeepLeafState : public DeepL99999State {\n"),
              std::string::npos);
    EXPECT_TRUE(endsWith(header, "};\n#endif\n"));
    EXPECT_TRUE(endsWith(result.files["deep.cpp"], "void DeepLeafState::go(Deep& c) {\n"
                                                   "\tSetState( c, *DeepLeafState::instance() );\n"
                                                   "}\n"));
}

// Closed or full standard streams: the files hold only generated text, and the status tells
// whether the description was accepted, whatever could be written to the streams.
struct StreamCase {
    std::string name;
    std::string redirection;
    std::string input;
    int exitStatus;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class StandardStreams : public ::testing::TestWithParam<StreamCase> {};

// Standard output is a pipe whose reader has gone: a write there fails with EPIPE and, unless
// the program ignores it, SIGPIPE ends the program.
const std::string readerGone = "<a pipe whose reader is gone>";

TEST_P(StandardStreams, KeepTheFilesCleanAndTheStatusTrue) {
    const StreamCase& c = GetParam();
    RunResult reference = runProgram(fsm2cppPath(), c.input);
    RunOptions options;
    options.standardOutputReaderGone = c.redirection == readerGone;
    std::string redirection = options.standardOutputReaderGone ? "" : " " + c.redirection;
    RunResult result = runFromShell(run + redirection, c.input, options);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(reference.exitStatus, c.exitStatus);
    EXPECT_EQ(result.files, reference.files);
}

const std::string echoed = "FSMName Door ;\n{ Closed open Closed {} } // done\n;";
const std::string tokenAfterEnd = door + "x";
const std::string namingError = "{ (A) * B : A * C go A {} }";
// More echoed characters than the output buffer holds, so that some are written before the files.
const std::string manyEchoes = std::string(10000, ';') + door + std::string(10000, ';');

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardStreams,
    ::testing::Values(StreamCase{"OutputClosedEchoes", ">&-", echoed, 0},
                      StreamCase{"OutputClosedTokenAfterEnd", ">&-", tokenAfterEnd, 1},
                      StreamCase{"OutputClosedNamingError", ">&-", namingError, 1},
                      StreamCase{"OutputFullEchoes", ">/dev/full", echoed, 0},
                      StreamCase{"OutputFullTokenAfterEnd", ">/dev/full", tokenAfterEnd, 1},
                      StreamCase{"OutputFullNamingError", ">/dev/full", namingError, 1},
                      StreamCase{"ErrorClosedAccepted", "2>&-", door, 0},
                      StreamCase{"OutputReaderGoneEchoes", readerGone, manyEchoes, 0},
                      StreamCase{"OutputReaderGoneNamingError", readerGone, namingError, 1}),
    [](const auto& info) { return info.param.name; });

// Valgrind finds no error and no lost memory on accepted and rejected runs. Everything the
// one model holds stays reachable until the exit, by design.
TEST(Memory, ValgrindFindsNoErrorsOrLeaks) {
    if (sanitized)
        GTEST_SKIP() << "valgrind does not run a sanitized program";
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed";
    std::string states = "FSMName Many\n{ (Top) leave S0 {} ";
    for (int state = 0; state < 20000; ++state)
        states += "S" + std::to_string(state) + " : Top go S" + std::to_string(state / 2) + " { a" +
                  std::to_string(state % 7) + " b } ";
    states += "}\n";
    struct Case {
        std::string input;
        int exitStatus;
    };
    for (const Case& c : {Case{states, 0}, Case{door + "x", 1}, Case{namingError, 1},
                          Case{"// " + std::string(20000, 'c') + "\n", 1}}) {
        TemporaryDirectory logs;
        std::string log = logs.path() + "/valgrind.log";
        RunResult result =
            runFromShell("exec valgrind --quiet --error-exitcode=99 --leak-check=full "
                         "--show-leak-kinds=definite,indirect,possible "
                         "--errors-for-leak-kinds=definite,indirect,possible --log-file=" +
                             log + " \"$0\"",
                         c.input);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << readFile(log);
        EXPECT_EQ(readFile(log), "");
    }
}

} // namespace
