// fsmsim's --paths, --emit-test, --stub-context and --table run as a process: output, messages,
// statuses and the files left in the directory compared exactly.
#include "support/process.h"

#include <gtest/gtest.h>

namespace {

// Powered is a super state: Locked and Unlocked inherit powerFail from it, and Broken does not.
// That leaves five handled pairs of state and event, from which the expected paths and the table
// below follow, so they change with this text.
const char* const turnstile = "FSMName Turnstile\nContext TurnstileControl\n"
                              "Header turnstileControl.h\nInitial Locked\n{\n"
                              "  (Powered) { powerFail Broken alarm }\n"
                              "  Locked : Powered { coin Unlocked { unlatch } }\n"
                              "  Unlocked : Powered { push Locked lock }\n"
                              "  Broken { repair Locked { } }\n}\n";

// What one run left: both streams, the exit status and the directory's files, contents by name.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
    std::map<std::string, std::string> files;
};

Outcome fsmsim(const std::vector<std::string>& arguments,
               std::map<std::string, std::string> files = {}) {
    // emplace adds t.fsm only when the caller gave no file of that name, so a test may bring its
    // own machine under it.
    files.emplace("t.fsm", turnstile);
    TemporaryDirectory directory;
    for (const auto& [name, contents] : files)
        writeFile(directory.path() + "/" + name, contents);
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory.path();
    RunResult result = runProgram(FSMSIM_BINARY, "", options);
    // A death by signal fails here, so the tests themselves need look only at the exit status.
    EXPECT_EQ(result.signal, 0);
    return {result.standardOutput, result.standardError, result.exitStatus, result.files};
}

TEST(FsmsimPaths, JsonLinesShortestFirstAndTheTable) {
    Outcome paths = fsmsim({"--paths", "t.fsm"});
    // The first path takes coin in Locked and push in Unlocked; the second takes powerFail in
    // Locked, repair in Broken and powerFail in Unlocked, passing coin in Locked again on the way.
    // Two events come before four. Each entry of states is the state after its event, and repair,
    // which has no actions, keeps an empty list.
    EXPECT_EQ(paths.out,
              "{\"events\":[\"coin\",\"push\"],\"states\":[\"Unlocked\",\"Locked\"],"
              "\"actions\":[[\"unlatch\"],[\"lock\"]]}\n"
              "{\"events\":[\"powerFail\",\"repair\",\"coin\",\"powerFail\"],\"states\":["
              "\"Broken\",\"Locked\",\"Unlocked\",\"Broken\"],\"actions\":[[\"alarm\"],[],"
              "[\"unlatch\"],[\"alarm\"]]}\n");
    EXPECT_EQ(paths.err, "");
    EXPECT_EQ(paths.status, 0);
    Outcome all = fsmsim({"--paths=all", "t.fsm"});
    // Locked does not handle push, so =all adds a path that ends there: the state stays Locked,
    // error is set, and the failing event gets no entry in actions.
    EXPECT_NE(all.out.find("{\"events\":[\"push\"],\"states\":[\"Locked\"],\"actions\":[],"
                           "\"error\":\"FSMError\"}\n"),
              std::string::npos);
    Outcome table = fsmsim({"--table", "t.fsm"});
    // A cell tells an event handled without actions, Locked { }, from one not handled, FSMError,
    // and names the super state a transition is inherited from.
    EXPECT_EQ(table.out, "| State | powerFail | coin | push | repair |\n"
                         "|---|---|---|---|---|\n"
                         "| Locked (start) | Broken { alarm } (by Powered) | Unlocked { unlatch } "
                         "| FSMError | FSMError |\n"
                         "| Broken | FSMError | FSMError | FSMError | Locked { } |\n"
                         "| Unlocked | Broken { alarm } (by Powered) | FSMError | Locked { lock } "
                         "| FSMError |\n");
    EXPECT_EQ(table.status, 0);
}

TEST(FsmsimPaths, TheStubContextIsWrittenOnlyIntoItsDirectoryAndNeverOverAFileOfYours) {
    Outcome written = fsmsim({"--emit-test=plain", "--stub-context=.", "t.fsm"});
    EXPECT_EQ(written.status, 0) << written.err;
    ASSERT_EQ(written.files.count("turnstileControl.h"), 1u);
    const std::string stub = written.files["turnstileControl.h"];
    EXPECT_NE(stub.find("    void unlatch() { calls.push_back(\"unlatch\"); }\n"),
              std::string::npos);
    EXPECT_NE(written.out.find("{&Turnstile::coin, \"coin\", \"Unlocked\", \"unlatch\"},"),
              std::string::npos);
    // Only t.fsm and the header: the test itself goes to standard output and leaves no file.
    EXPECT_EQ(written.files.size(), 2u);

    // A stand-in written before may be written again; a missing directory is made.
    Outcome again = fsmsim({"--emit-test=gtest", "--stub-context", ".", "t.fsm"},
                           {{"turnstileControl.h", stub + "// older\n"}});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.files["turnstileControl.h"], stub);
    Outcome made = fsmsim({"--emit-test=gtest", "--stub-context=a/b", "t.fsm"});
    EXPECT_EQ(made.status, 0);
    // The harness gives this text for a directory, so a was made; b inside it is not looked at.
    EXPECT_EQ(made.files["a"], "<not a file>");

    // A file of the user's is left as it is, and no test is written.
    Outcome refused = fsmsim({"--emit-test=gtest", "--stub-context=.", "t.fsm"},
                             {{"turnstileControl.h", "class TurnstileControl {};\n"}});
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "fsmsim: ./turnstileControl.h: not a stand-in that fsmsim wrote; "
                           "left as it is, and no test written\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.files["turnstileControl.h"], "class TurnstileControl {};\n");
}

TEST(FsmsimPaths, UsageErrorsAndMachinesNotRunWriteNothing) {
    // Each case holds the middle of the message; the loop adds the program's name and the help
    // hint. Where --emit-test stands without =, the next argument is its value, so t.fsm is
    // refused as a kind.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--paths=some", "t.fsm"}, "--paths takes nothing or =all, not 'some'"},
        {{"--emit-test", "t.fsm"}, "--emit-test takes gtest or plain, not 't.fsm'"},
        {{"--emit-test=", "t.fsm"},
         "--emit-test needs a kind: --emit-test=gtest or --emit-test=plain"},
        {{"--emit-test=junit", "t.fsm"}, "--emit-test takes gtest or plain, not 'junit'"},
        {{"--stub-context=d", "t.fsm"},
         "--stub-context goes with --emit-test: the stand-in is for its test"},
        {{"--paths", "--stub-context=d", "t.fsm"},
         "--stub-context goes with --emit-test: the stand-in is for its test"},
        {{"--table", "--cover", "t.fsm"}, "--table and --cover cannot go together"},
        {{"--paths", "--table", "t.fsm"}, "--paths and --table cannot go together"},
        {{"--paths", "t.fsm", "coin"}, "--paths takes no EVENT"},
        {{"--emit-test=gtest", "--format=json", "t.fsm"},
         "--format and --emit-test cannot go together: the test is C++"},
        {{"--paths", "--format=text", "t.fsm"},
         "--format=text and --paths cannot go together: the paths are JSON Lines"},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim(c.arguments);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err,
                  "fsmsim: " + c.message + "\nTry 'fsmsim --help' for more information.\n");
        EXPECT_EQ(outcome.status, 2);
        // One file means t.fsm alone: the cases with --stub-context=d must not have made d.
        EXPECT_EQ(outcome.files.size(), 1u);
    }
    // The target Nowhere is not declared, so the machine is not run: status 1, not the 2 of a
    // usage error, and no stub directory beside the two descriptions.
    Outcome notRun =
        fsmsim({"--no-warnings", "--emit-test=gtest", "--stub-context=stub", "bad.fsm"},
               {{"bad.fsm", "FSMName B\nContext C\nHeader c.h\n{\n  A { go Nowhere { } }\n}\n"}});
    EXPECT_EQ(notRun.out, "");
    EXPECT_EQ(notRun.status, 1);
    EXPECT_EQ(notRun.files.size(), 2u);
    Outcome noHeader =
        fsmsim({"--no-warnings", "--emit-test=gtest", "--stub-context=stub", "n.fsm"},
               {{"n.fsm", "FSMName N\nContext C\n{\n  A { go A { } }\n}\n"}});
    EXPECT_EQ(noHeader.err, "fsmsim: n.fsm: the description names no Header, so the stand-in "
                            "context has no file to go in\n");
    EXPECT_EQ(noHeader.status, 1);
    EXPECT_EQ(noHeader.files.size(), 2u);
}

} // namespace
