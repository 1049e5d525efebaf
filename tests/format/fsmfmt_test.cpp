// fsmfmt run as a process: its options, files, statuses and messages; its diffs applied by
// patch; its in-place writes; and the real fsm2cpp on original and formatted descriptions, which
// must write the same files and print the same.
#include "format/format.h"
#include "fsm2cpp_version.h"
#include "support/process.h"
#include "support/random_machines.h"
#include "support/repository_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string messy = "FSMName Door Context Base // the context\n{ Closed { open Closed a } }";
const std::string tidy =
    "FSMName Door\nContext Base // the context\n{\n  Closed {\n    open Closed a\n  }\n}\n";
const std::string unparsable = "FSMName Door\n{ Closed open }\n";

RunResult fsmfmt(const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::string& directory = "") {
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory;
    return runProgram(FSMFMT_BINARY, input, options);
}

TEST(Fsmfmt, FormatsStandardInputToStandardOutput) {
    RunResult result = fsmfmt({}, messy);
    EXPECT_EQ(result.standardOutput, tidy);
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fsmfmt({"-"}, messy).standardOutput, tidy);
}

TEST(Fsmfmt, FormatsFilesToStandardOutputAndLeavesThem) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/a.fsm", messy);
    writeFile(directory.path() + "/b.fsm", tidy);
    RunResult result = fsmfmt({"a.fsm", "b.fsm"}, "", directory.path());
    EXPECT_EQ(result.standardOutput, tidy + tidy);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(directory.path() + "/a.fsm"), messy);
}

TEST(Fsmfmt, CheckNamesTheFilesThatWouldChange) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/a.fsm", messy);
    writeFile(directory.path() + "/b.fsm", tidy);
    RunResult result = fsmfmt({"--check", "a.fsm", "b.fsm"}, "", directory.path());
    EXPECT_EQ(result.standardOutput, "a.fsm\n");
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(readFile(directory.path() + "/a.fsm"), messy);

    result = fsmfmt({"--check", "b.fsm"}, "", directory.path());
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(fsmfmt({"--check"}, messy).standardOutput, "<stdin>\n");
}

// The diff, applied by patch to the original, gives the formatted text, whatever the line ends
// and however the text ends.
TEST(Fsmfmt, DiffIsOneThatPatchApplies) {
    if (system("command -v patch >/dev/null 2>&1") != 0) {
        if (std::getenv("CI") != nullptr)
            FAIL() << "patch is not installed (Debian package patch)";
        GTEST_SKIP() << "patch is not installed (Debian package patch)";
    }
    const std::vector<std::string> originals = {
        messy,
        // Two changes far apart: two hunks.
        "FSMName   Door\n{\n  A e A a\n  B e B b\n  C e C c\n  D e D d\n  E e E e\n  F e F f\n"
        "  G e G g\n  H e H h\n  I e I i\n  J   e J j\n  K e K k\n}",
        "FSMName Door\r\n{ Closed { open Closed a } }\r\n",
        "{ A { e Versioned a } }",
        tidy,
    };
    // A name with a blank ends with a tab in the headers, which tells patch where it ends.
    for (const std::string name : {"m.fsm", "my door.fsm"})
        for (const std::string& original : originals) {
            TemporaryDirectory directory;
            std::string path = directory.path() + "/" + name;
            writeFile(path, original);
            RunResult diff = fsmfmt({"--check", "--diff", name}, "", directory.path());
            std::string formatted = fsmfmt({name}, "", directory.path()).standardOutput;
            EXPECT_EQ(diff.exitStatus, original == formatted ? 0 : 1);
            EXPECT_EQ(diff.standardOutput.empty(), original == formatted);
            if (diff.standardOutput.empty())
                continue;
            std::string header = name == "m.fsm" ? name : name + "\t";
            EXPECT_EQ(diff.standardOutput.rfind("--- " + header + "\n+++ " + header + "\n@@ -", 0),
                      0u);
            RunOptions inDirectory;
            inDirectory.directory = directory.path();
            RunResult patched =
                runFromShell("/bin/sh", "patch -s -p0 >&2", diff.standardOutput, inDirectory);
            EXPECT_EQ(patched.exitStatus, 0) << patched.standardError << diff.standardOutput;
            EXPECT_EQ(readFile(path), formatted) << diff.standardOutput;
            // Without --check, the same diff and status 0.
            writeFile(path, original);
            RunResult plain = fsmfmt({"--diff", name}, "", directory.path());
            EXPECT_EQ(plain.standardOutput, diff.standardOutput);
            EXPECT_EQ(plain.exitStatus, 0);
        }
}

TEST(Fsmfmt, InPlaceRewritesOnlyWhatChangesKeepingPermissions) {
    TemporaryDirectory directory;
    std::string a = directory.path() + "/a.fsm";
    std::string b = directory.path() + "/b.fsm";
    writeFile(a, messy);
    writeFile(b, tidy);
    chmod(a.c_str(), 0640);
    struct stat before;
    stat(b.c_str(), &before);
    fs::create_symlink("a.fsm", directory.path() + "/link.fsm");

    RunResult result = fsmfmt({"-i", "link.fsm", "b.fsm"}, "", directory.path());
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(readFile(a), tidy);
    EXPECT_TRUE(fs::is_symlink(directory.path() + "/link.fsm"));
    struct stat after;
    stat(a.c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The unchanged file is not written: the same file, untouched.
    stat(b.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // No temporary file is left behind.
    EXPECT_EQ(readFiles(directory.path()).size(), 3u);
}

TEST(Fsmfmt, InPlaceWriteThatFailsKeepsTheFile) {
    TemporaryDirectory directory;
    std::string a = directory.path() + "/a.fsm";
    writeFile(a, messy);
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    // No file may grow past 0 blocks: the write of the new text fails.
    RunResult result =
        runFromShell(FSMFMT_BINARY, "ulimit -f 0; exec \"$0\" -i a.fsm", "", inDirectory);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.standardError, "fsmfmt: a.fsm: File too large\n");
    EXPECT_EQ(readFile(a), messy);
    EXPECT_EQ(readFiles(directory.path()).size(), 1u);
}

// How fsmfmt runs as a user whom permissions bind: itself when it is not root, else as nobody;
// empty when neither can be.
std::string commandLineBoundByPermissions() {
    if (geteuid() != 0)
        return "exec \"$0\"";
    if (system("command -v setpriv >/dev/null 2>&1") != 0)
        return "";
    return "exec setpriv --reuid=nobody --regid=nogroup --clear-groups \"$0\"";
}

// -i rewrites regular files that the user may write, and leaves every other file as it is:
// a rename would replace a read-only file, or a named pipe with a file. It says why.
TEST(Fsmfmt, InPlaceLeavesWhatItMayNotRewrite) {
    TemporaryDirectory directory;
    std::string pipe = directory.path() + "/pipe.fsm";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    writeFile(directory.path() + "/good.fsm", messy);
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    // The pipe has no writer: opening it would wait for one, for a minute at most here.
    RunResult result =
        runFromShell(FSMFMT_BINARY, "exec timeout 60 \"$0\" -i pipe.fsm good.fsm", "", inDirectory);
    EXPECT_EQ(result.standardError, "fsmfmt: pipe.fsm: not a regular file\n");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(readFile(directory.path() + "/good.fsm"), tidy);

    std::string asUser = commandLineBoundByPermissions();
    if (asUser.empty())
        GTEST_SKIP() << "needs a user other than root, and setpriv to become one";
    std::string readOnly = directory.path() + "/read-only.fsm";
    writeFile(readOnly, messy);
    chmod(readOnly.c_str(), 0444);
    chmod(directory.path().c_str(), 0777);
    result = runFromShell(FSMFMT_BINARY, asUser + " -i read-only.fsm", "", inDirectory);
    EXPECT_EQ(result.standardError, "fsmfmt: read-only.fsm: Permission denied\n");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(readFile(readOnly), messy);
    EXPECT_EQ(readFiles(directory.path()).size(), 3u);

    // A file that may be written, in a folder that may not: the temporary file cannot be made.
    std::string folder = directory.path() + "/locked";
    fs::create_directory(folder);
    writeFile(folder + "/m.fsm", messy);
    chmod((folder + "/m.fsm").c_str(), 0666);
    chmod(folder.c_str(), 0555);
    result = runFromShell(FSMFMT_BINARY, asUser + " -i locked/m.fsm", "", inDirectory);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(
        result.standardError,
        "fsmfmt: locked/m.fsm: cannot create a temporary file beside it: Permission denied\n");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(readFiles(folder), (std::map<std::string, std::string>{{"m.fsm", messy}}));
}

TEST(Fsmfmt, DoesNotFormatWhatDoesNotParse) {
    TemporaryDirectory directory;
    writeFile(directory.path() + "/bad.fsm", unparsable);
    writeFile(directory.path() + "/good.fsm", messy);
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"bad.fsm", "good.fsm"},
                                               {"-i", "bad.fsm", "good.fsm"},
                                               {"--check", "bad.fsm", "good.fsm"}}) {
        writeFile(directory.path() + "/good.fsm", messy);
        RunResult result = fsmfmt(arguments, "", directory.path());
        EXPECT_EQ(result.standardError,
                  "bad.fsm:2:15: error: expected the next state's name, found '}' "
                  "[syntax-error]\n"
                  "    2 | { Closed open }\n"
                  "      |               ^\n");
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_EQ(readFile(directory.path() + "/bad.fsm"), unparsable);
    }
    // The good file was still formatted.
    EXPECT_EQ(readFile(directory.path() + "/good.fsm"), messy);
    fsmfmt({"-i", "bad.fsm", "good.fsm"}, "", directory.path());
    EXPECT_EQ(readFile(directory.path() + "/good.fsm"), tidy);

    RunResult fromInput = fsmfmt({}, unparsable);
    EXPECT_EQ(fromInput.standardOutput, "");
    EXPECT_EQ(fromInput.standardError.rfind("<stdin>:2:15: error: ", 0), 0u);
    EXPECT_EQ(fromInput.exitStatus, 2);
}

TEST(Fsmfmt, UsageAndFileErrorsExitWithTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::string tryHelp = "Try 'fsmfmt --help' for more information.\n";
    for (const Case& c : std::vector<Case>{
             {{"--width=80"}, "fsmfmt: unrecognized option '--width=80'\n" + tryHelp},
             {{"-i"}, "fsmfmt: -i needs files to rewrite, not standard input\n" + tryHelp},
             {{"-i", "--check", "x.fsm"},
              "fsmfmt: -i cannot be combined with --check or --diff\n" + tryHelp},
             {{"missing.fsm"}, "fsmfmt: missing.fsm: No such file or directory\n"},
             {{"-i", "missing.fsm"}, "fsmfmt: missing.fsm: No such file or directory\n"},
         }) {
        RunResult result = fsmfmt(c.arguments);
        EXPECT_EQ(result.standardError, c.error);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.exitStatus, 2);
    }
}

// The formatted text is fsmfmt's product: a standard output that takes none of it is a failure,
// reported with status 2, except a reader that went away, which ends fsmfmt quietly by SIGPIPE
// as it ends any filter in a pipeline.
TEST(Fsmfmt, StandardOutputThatFails) {
    struct Way {
        const char* name;
        void (*set)(RunOptions&);
        const char* reason; // nullptr: ended by SIGPIPE, without a message
    } ways[] = {
        {"full", [](RunOptions& o) { o.standardOutputPath = "/dev/full"; },
         "No space left on device"},
        {"closed", [](RunOptions& o) { o.closeStandardOutput = true; }, "Bad file descriptor"},
        {"reader gone", [](RunOptions& o) { o.standardOutputReaderGone = true; }, nullptr},
    };
    for (const Way& way : ways) {
        RunOptions options;
        way.set(options);
        RunResult result = runProgram(FSMFMT_BINARY, messy, options);
        if (way.reason == nullptr) {
            EXPECT_EQ(result.signal, SIGPIPE) << way.name;
            EXPECT_EQ(result.standardError, "") << way.name;
            continue;
        }
        EXPECT_EQ(result.standardError,
                  std::string("fsmfmt: standard output: ") + way.reason + "\n")
            << way.name;
        EXPECT_EQ(result.exitStatus, 2) << way.name;
    }
}

TEST(Fsmfmt, HelpAndVersion) {
    RunResult help = fsmfmt({"--help"});
    EXPECT_EQ(help.standardOutput.rfind("Usage: fsmfmt [--check] [--diff] [-i | --in-place] "
                                        "[FILE]...\n",
                                        0),
              0u);
    EXPECT_EQ(help.exitStatus, 0);
    RunResult version = fsmfmt({"--version"});
    EXPECT_EQ(version.standardOutput.rfind("fsmfmt (fsm2cpp) " FSM2CPP_VERSION "\n", 0), 0u);
    EXPECT_EQ(version.exitStatus, 0);
}

// A carriage return before a CR LF line end belongs to the line comment; only blanks go.
TEST(Fsmfmt, KeepsTheCarriageReturnThatEndsALineComment) {
    EXPECT_EQ(fsmfmt({}, "// c\r\r\n{ A e A a // d \t\r\r\n}").standardOutput,
              "// c\r\r\n{\r\n  A e A a // d \t\r\r\n}\r\n");
    EXPECT_EQ(fsmfmt({}, "{\n} // c\r\r\n").standardOutput, "{\n} // c\r\r\n");
}

// fsmcheck --werror on a description, as a file named m.fsm in the directory.
RunResult fsmcheckWerror(const std::string& text, const TemporaryDirectory& directory) {
    writeFile(directory.path() + "/m.fsm", text);
    RunOptions options;
    options.arguments = {"--werror", "m.fsm"};
    options.directory = directory.path();
    return runProgram(FSMCHECK_BINARY, "", options);
}

// A "// fsmcheck: disable=" comment covers the line after it: once formatted, it still covers
// the same states, and fsmcheck --werror still passes; where a warning remains, it is the same
// one, on its new line.
TEST(Fsmfmt, KeepsWhatAFsmcheckCommentCovers) {
    const std::string head = "FSMName M\nContext C\nHeader c.h\nInitial A\n{\n  A e A a\n";
    TemporaryDirectory directory;
    for (const std::string& body :
         {std::string("  // fsmcheck: disable=unreachable-state\n  B * D *\n}\n"),
          std::string("// fsmcheck: disable=unreachable-state\nB *   D *  E * }"),
          std::string("  // fsmcheck: disable=unreachable-state\n  B\n  * D * }\n")}) {
        RunResult formatted = fsmfmt({}, head + body);
        ASSERT_EQ(formatted.exitStatus, 0) << body;
        RunResult before = fsmcheckWerror(head + body, directory);
        RunResult after = fsmcheckWerror(formatted.standardOutput, directory);
        if (body.find("B\n") == std::string::npos) {
            EXPECT_EQ(before.exitStatus, 0) << before.standardOutput;
            EXPECT_EQ(after.exitStatus, 0) << formatted.standardOutput << after.standardOutput;
            continue;
        }
        // D stays uncovered: the same error, on its new line.
        EXPECT_EQ(before.exitStatus, 1);
        EXPECT_EQ(after.exitStatus, 1);
        EXPECT_EQ(formatted.standardOutput,
                  head + "  // fsmcheck: disable=unreachable-state\n  B\n    *\n  D *\n}\n");
        EXPECT_NE(before.standardOutput.find("m.fsm:9:5: error: no event leads from the starting "
                                             "state 'A' to the state 'D'"),
                  std::string::npos)
            << before.standardOutput;
        EXPECT_NE(after.standardOutput.find("m.fsm:10:3: error: no event leads from the starting "
                                            "state 'A' to the state 'D'"),
                  std::string::npos)
            << after.standardOutput;
    }
}

// The repository's own descriptions under examples/ are formatted.
TEST(Fsmfmt, TheExamplesAreFormatted) {
    std::vector<std::string> arguments = {"--check", "--diff"};
    for (const auto& entry :
         fs::recursive_directory_iterator(std::string(SOURCE_DIRECTORY) + "/examples"))
        if (entry.path().extension() == ".fsm")
            arguments.push_back(entry.path().string());
    ASSERT_GE(arguments.size(), 5u);
    RunResult result = fsmfmt(arguments);
    EXPECT_EQ(result.standardOutput, "") << "run fsmfmt -i on them";
    EXPECT_EQ(result.exitStatus, 0);
}

// fsm2cpp's line numbers are the only thing a naming error's message may change: each number
// after "Line " or "Line: " becomes N.
std::string withoutLineNumbers(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size();) {
        std::size_t digits = std::string::npos;
        if (text.compare(k, 5, "Line ") == 0)
            digits = k + 5;
        else if (text.compare(k, 6, "Line: ") == 0)
            digits = k + 6;
        if (digits == std::string::npos || digits >= text.size() ||
            !std::isdigit(static_cast<unsigned char>(text[digits]))) {
            out += text[k++];
            continue;
        }
        out.append(text, k, digits - k);
        out += 'N';
        for (k = digits; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]));
             ++k) {
        }
    }
    return out;
}

// What the real fsm2cpp makes of the original and of the formatted text is the same; "" when
// it is, else what differs.
std::string compareFsm2cpp(const std::string& original, const std::string& formatted,
                           int* status = nullptr) {
    RunResult before = runProgram(fsm2cppPath(), original);
    RunResult after = runProgram(fsm2cppPath(), formatted);
    if (status != nullptr)
        *status = after.exitStatus;
    if (before.exitStatus != after.exitStatus || before.standardError != after.standardError)
        return "the status or standard error changed";
    if (before.exitStatus == 0) {
        if (before.standardOutput != after.standardOutput)
            return "standard output changed";
        if (before.files != after.files)
            return "the files changed";
        return {};
    }
    if (withoutLineNumbers(before.standardOutput) != withoutLineNumbers(after.standardOutput))
        return "the message changed";
    return {};
}

// The count of generated descriptions per layout: FSMFMT_GENERATED_RUNS, or 2,000 (about 11 s
// on two cores; 10,000 of each layout take 55 s). Under AddressSanitizer, 200: there each
// process starts in some 40 ms (2,000 of each took 4 minutes), and that build looks for memory
// errors, which the tests in the process look for on all 10,000.
std::uint64_t generatedCount() {
    const char* count = std::getenv("FSMFMT_GENERATED_RUNS");
    if (count != nullptr)
        return std::strtoull(count, nullptr, 10);
#ifdef __SANITIZE_ADDRESS__
    return 200;
#else
    return 2000;
#endif
}

TEST(Fsm2cpp, MakesTheSameOfGeneratedDescriptionsFormatted) {
    using fsmtest::Layout;
    std::uint64_t count = generatedCount();
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::uint64_t> rejected{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (std::uint64_t k = next++; k < 3 * count && !failed; k = next++) {
            Layout layout = static_cast<Layout>(k % 3);
            std::string raw = fsmtest::formatterDescription(k / 3, layout);
            fsm2cpp::FormatOutcome outcome = fsm2cpp::formatText(fsm2cpp::analyze(raw), raw);
            if (!outcome.formatted)
                continue;
            int status = 0;
            std::string broken = compareFsm2cpp(raw, outcome.text, &status);
            if (!broken.empty()) {
                failed = true;
                ADD_FAILURE() << broken << " for layout " << static_cast<int>(layout) << ", seed "
                              << k / 3 << ":\n"
                              << raw;
            }
            ++(status == 0 ? accepted : rejected);
        }
    };
    std::thread second(work);
    work();
    second.join();
    // Both accepted descriptions and naming errors were met.
    EXPECT_GT(accepted, count);
    EXPECT_GT(rejected, 0u);
}

TEST(Fsm2cpp, MakesTheSameOfTheRepositorysDescriptionsFormatted) {
    for (const fs::path& description : repositoryDescriptions(SOURCE_DIRECTORY)) {
        std::string relative = description.lexically_relative(SOURCE_DIRECTORY).string();
        std::string raw = readFile(description.string());
        RunResult formatted = fsmfmt({description.string()});
        if (formatted.exitStatus != 0)
            continue;
        EXPECT_EQ(compareFsm2cpp(raw, formatted.standardOutput), "") << relative;
    }
}

} // namespace

namespace {

// Vim's gq through the file type plugin: the buffer becomes fsmfmt's text; a description that
// does not parse stays as it is, and the last message, the one Vim leaves in view, is fsmcheck's
// error, naming the file.
TEST(Vim, GqFormatsTheDescription) {
    if (system("command -v vim >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "vim is not installed";
    TemporaryDirectory directory;
    writeFile(directory.path() + "/m.fsm", messy);
    writeFile(directory.path() + "/bad.fsm", unparsable);
    std::string binaryDirectory = fs::path(FSMFMT_BINARY).parent_path().string();
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    for (const char* file : {"m.fsm", "bad.fsm"}) {
        std::string command =
            "PATH='" + binaryDirectory +
            "':\"$PATH\" exec vim -Nu NONE -i NONE -es -c 'set rtp^=" + SOURCE_DIRECTORY +
            "/editors/vim' -c 'filetype plugin on' -c 'e " + file + "' -c 'normal gggqG' " +
            "-c 'call writefile(split(execute(\"messages\"), \"\\n\"), \"messages\")' -c 'wq'";
        RunResult result = runFromShell("/bin/sh", command, "", inDirectory);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    }
    EXPECT_EQ(readFile(directory.path() + "/m.fsm"), tidy);
    EXPECT_EQ(readFile(directory.path() + "/bad.fsm"), unparsable);
    std::string messages = readFile(directory.path() + "/messages");
    std::string error = "bad.fsm:2:15: error: expected the next state's name, found '}' "
                        "[syntax-error]\n";
    EXPECT_EQ(messages.substr(messages.size() - std::min(messages.size(), error.size())), error)
        << messages;
}

} // namespace
