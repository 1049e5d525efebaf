// fsmsim run as a process: standard output, standard error and the exit status compared
// exactly, in a directory that holds the description and must hold nothing more afterwards.
#include "fsm2cpp_version.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The machine most tests here use, read from the data directory. The line numbers, event lists and
// traces expected below depend on its exact text: a line added above Museum, for one, moves the
// 22:3 in the warnings.
std::string turnstile() {
    return readFile(std::string(SIM_DATA_DIRECTORY) + "/turnstile.fsm");
}

// The files are not part of it, because fsmsim below compares them itself after each run.
struct Outcome {
    std::string out;
    std::string err;
    int status = -1;
};

// Runs fsmsim in a fresh directory holding the files, turnstile.fsm among them unless given.
Outcome fsmsim(const std::vector<std::string>& arguments, const std::string& input = "",
               std::map<std::string, std::string> files = {}) {
    // emplace leaves a turnstile.fsm of the caller's in place. The parameter is a copy, and once
    // completed it serves twice: as what is written before the run and as what must be found after
    // it.
    files.emplace("turnstile.fsm", turnstile());
    TemporaryDirectory directory;
    for (const auto& [name, contents] : files)
        writeFile(directory.path() + "/" + name, contents);
    RunOptions options;
    options.arguments = arguments;
    options.directory = directory.path();
    RunResult result = runProgram(FSMSIM_BINARY, input, options);
    // Names and contents are both compared, so a file added, removed or rewritten fails in
    // whichever test made the call.
    EXPECT_EQ(result.files, files) << "fsmsim changed the files of its directory";
    EXPECT_EQ(result.signal, 0);
    return {result.standardOutput, result.standardError, result.exitStatus};
}

// fsmcheck's form, as fsmcheck writes it.
const char* const unreachableWarning =
    "turnstile.fsm:22:3: warning: no event leads from the starting state 'Locked' to the state "
    "'Museum'; add a transition to it, or remove it if it is not needed [unreachable-state]\n"
    "   22 |   Museum {\n"
    "      |   ^~~~~~\n"
    "turnstile.fsm:10:3: note: the machine starts in 'Locked'\n"
    "   10 |   Locked : Powered {\n"
    "      |   ^~~~~~\n";

// The text form names the owner of a transition only when it is inherited, as with powerFail from
// Powered. The push in Broken is not handled and leaves the machine there, which is why the repair
// after it still starts from Broken.
const char* const textTrace = "start Locked\n"
                              "coin: Locked -> Unlocked { unlatch countCoin }\n"
                              "push: Unlocked -> Locked { lock }\n"
                              "coin: Locked -> Unlocked { unlatch countCoin }\n"
                              "coin: Unlocked -> Unlocked { refund }\n"
                              "powerFail: Unlocked -> Broken (by Powered) { alarm }\n"
                              "push: Broken: not handled, FSMError(\"push\", \"Broken\")\n"
                              "repair: Broken -> Locked { }\n";

// The same run as textTrace, one record a line. Here by is given for every handled step, inherited
// or not, and an event that is not handled has error in place of to, by and actions.
const char* const jsonTrace =
    "{\"start\":\"Locked\"}\n"
    "{\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Unlocked\",\"by\":\"Locked\","
    "\"actions\":[\"unlatch\",\"countCoin\"]}\n"
    "{\"event\":\"push\",\"from\":\"Unlocked\",\"to\":\"Locked\",\"by\":\"Unlocked\","
    "\"actions\":[\"lock\"]}\n"
    "{\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Unlocked\",\"by\":\"Locked\","
    "\"actions\":[\"unlatch\",\"countCoin\"]}\n"
    "{\"event\":\"coin\",\"from\":\"Unlocked\",\"to\":\"Unlocked\",\"by\":\"Unlocked\","
    "\"actions\":[\"refund\"]}\n"
    "{\"event\":\"powerFail\",\"from\":\"Unlocked\",\"to\":\"Broken\",\"by\":\"Powered\","
    "\"actions\":[\"alarm\"]}\n"
    "{\"event\":\"push\",\"from\":\"Broken\",\"error\":\"FSMError\"}\n"
    "{\"event\":\"repair\",\"from\":\"Broken\",\"to\":\"Locked\",\"by\":\"Broken\","
    "\"actions\":[]}\n";

// The script that the replay test records. Every event is handled where it comes: coin to
// Unlocked, push to Locked, coin to Unlocked, coin once more with a refund, push to Locked,
// powerFail to Broken, repair to Locked.
const std::vector<std::string> events = {"coin", "push",      "coin",  "coin",
                                         "push", "powerFail", "repair"};

// Joins two argument lists; first is taken by value, so it is the copy that grows and is returned.
std::vector<std::string> with(std::vector<std::string> first,
                              const std::vector<std::string>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(FsmsimTrace, EventsFromTheCommandLineOrStandardInputGiveTheSameTrace) {
    std::vector<std::string> run = {"coin", "push", "coin", "coin", "powerFail", "push", "repair"};
    // Options may stand before or after the file, and a value may follow its option after = or as
    // the next argument. The last case has the description itself on standard input, so its events
    // must come from the command line.
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        const char* expected;
    } cases[] = {
        {with({"--no-warnings", "turnstile.fsm"}, run), "", textTrace},
        {with({"turnstile.fsm", "--format=json", "--no-warnings"}, run), "", jsonTrace},
        {with({"--format", "json", "turnstile.fsm", "--no-warnings"}, run), "", jsonTrace},
        // One event a line; blanks around, empty lines and carriage returns do not count, and
        // a line may hold several events.
        {{"--no-warnings", "turnstile.fsm"},
         "coin\n\n  push \r\ncoin coin\tpowerFail\npush\nrepair",
         textTrace},
        {{"--format=json", "--no-warnings", "-", "coin", "push", "coin", "coin", "powerFail",
          "push", "repair"},
         turnstile(),
         jsonTrace},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim(c.arguments, c.input);
        EXPECT_EQ(outcome.out, c.expected) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(outcome.err, "");
        // The run includes a push that Broken does not handle. An FSMError is part of the trace
        // and not a failure of fsmsim, so the status is still 0.
        EXPECT_EQ(outcome.status, 0);
    }
}

TEST(FsmsimTrace, ShowsFsmchecksWarningsUnlessToldNot) {
    Outcome outcome = fsmsim({"turnstile.fsm"});
    // No event is named and standard input is empty, so the trace is the start line alone.
    EXPECT_EQ(outcome.out, "start Locked\n");
    EXPECT_EQ(outcome.err, unreachableWarning);
    EXPECT_EQ(outcome.status, 0);
}

TEST(FsmsimTrace, ANameThatIsNoEventEndsTheScriptAfterTheTraceSoFar) {
    // In each case coin comes first and is taken, then a name that is no event stops the run.
    // Where a push follows, it must not show in the trace.
    struct Case {
        std::vector<std::string> arguments;
        // A std::string and not a character pointer, so that an input may hold a NUL. That case
        // gives its length, 15 bytes, since construction from the literal alone would end at the
        // NUL.
        std::string input;
        // The text after the program's name. A suggestion appears only where a name comes close,
        // as pussh does to push. In the long case the cut counts bytes of the input: 79 letters
        // and the control byte make 80, though that byte is shown as four characters.
        std::string message;
    } cases[] = {
        {{"turnstile.fsm", "coin", "kick", "push"},
         "",
         "'kick' is not an event of Turnstile; its events are powerFail, coin, push, repair, "
         "visit"},
        {{"turnstile.fsm"},
         "coin\npussh\npush\n",
         "'pussh' is not an event of Turnstile (did you mean 'push'?); its events are powerFail, "
         "coin, push, repair, visit"},
        // Bytes that are not printable ASCII are escaped: none reaches the terminal as a
        // control, and a NUL does not cut the message short.
        {{"turnstile.fsm"},
         std::string("coin\ncoin\0push\n", 15),
         "'coin\\x00push' is not an event of Turnstile; its events are powerFail, coin, push, "
         "repair, visit"},
        {{"turnstile.fsm"},
         "coin\nco\033[31min\xc2\x9b\x7f\n",
         "'co\\x1b[31min\\xc2\\x9b\\x7f' is not an event of Turnstile; its events are powerFail, "
         "coin, push, repair, visit"},
        // A long name is cut after 80 bytes.
        {{"turnstile.fsm"},
         "coin\n" + std::string(79, 'c') + "\x01" + std::string(100000, 'c') + "\n",
         "'" + std::string(79, 'c') +
             "\\x01'... is not an event of Turnstile; its events are "
             "powerFail, coin, push, repair, visit"},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim(with({"--no-warnings"}, c.arguments), c.input);
        EXPECT_EQ(outcome.out, "start Locked\ncoin: Locked -> Unlocked { unlatch countCoin }\n");
        // Exact equality also shows that the raw control bytes of the input are nowhere in the
        // message.
        EXPECT_EQ(outcome.err, "fsmsim: " + c.message + "\n");
        EXPECT_EQ(outcome.status, 1);
    }
}

// A machine with many events names the first twenty.
TEST(FsmsimTrace, ANameThatIsNoEventOfAMachineWithManyEvents) {
    // The machine has event0 to event24, each leading back to S, so none of its states is
    // unreachable and the run without --no-warnings still writes nothing but the message.
    std::string description = "FSMName Many Context C Header c.h {\n  S {\n";
    for (int i = 0; i < 25; ++i)
        description += "    event" + std::to_string(i) + " S { }\n";
    description += "  }\n}\n";
    Outcome outcome = fsmsim({"many.fsm", "x"}, "", {{"many.fsm", description}});
    // Builds event0, event1 and so on to event19, with the comma before every name but the first.
    // Twenty of the 25 are named, which leaves the 5 in the message.
    std::string named;
    for (int i = 0; i < 20; ++i)
        named += (i > 0 ? ", event" : "event") + std::to_string(i);
    EXPECT_EQ(outcome.err,
              "fsmsim: 'x' is not an event of Many; its events are " + named + " and 5 more\n");
    EXPECT_EQ(outcome.status, 1);
}

// What fsm2cpp rejects, or what has no defined behaviour, is not run; fsmcheck says why.
TEST(FsmsimNotRun, DescriptionsWithoutADefinedBehaviour) {
    const std::string items = "FSMName M\nContext C\nHeader c.h\n";
    struct Case {
        std::string description;
        std::string finding;
    } cases[] = {
        {items + "{\n  A {\n    go B { }\n    go A { }\n  }\n  B *\n}\n", "m.fsm:7:5: error: "},
        {items + "Initial P\n{\n  (P) *\n  A : P *\n}\n", "m.fsm:4:9: error: "},
        {items + "{\n  A {\n    go P { }\n  }\n  (P) *\n}\n", "m.fsm:6:8: error: "},
        {items + "{\n  (P) *\n}\n", "m.fsm:1:1: error: "},
        {items + "{\n  A {\n    go Nowhere { }\n  }\n}\n", "m.fsm:6:8: error: "},
        {items + "{\n  A go\n}\n", "m.fsm:6:1: error: "},
    };
    // Matched to the cases by index: a case added above needs its code at the same place here. The
    // super state appears twice, once as the initial state and once as the target of a transition.
    const char* const codes[] = {"[duplicate-transition]", "[super-state-target]",
                                 "[super-state-target]",   "[no-start-state]",
                                 "[undeclared-state]",     "[syntax-error]"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Outcome outcome = fsmsim({"m.fsm", "go"}, "", {{"m.fsm", cases[i].description}});
        EXPECT_EQ(outcome.out, "") << cases[i].description;
        // rfind with position 0 can match only at the beginning, so this asks that the finding
        // open the output, position and all.
        EXPECT_EQ(outcome.err.rfind(cases[i].finding, 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find(codes[i]), std::string::npos) << outcome.err;
        const std::string last = "fsmsim: m.fsm: the machine is not run\n";
        // Compares the end of the output with the last line. min keeps the start of substr from
        // going below zero when the output is shorter than that line; the whole output is then
        // compared, and the check fails with a readable difference.
        EXPECT_EQ(
            outcome.err.substr(outcome.err.size() - std::min(outcome.err.size(), last.size())),
            last);
        EXPECT_EQ(outcome.status, 1);
    }
}

// Findings that concern only the C++ build are warnings, and the machine runs.
TEST(FsmsimNotRun, ProblemsOfTheCppBuildAloneAreWarnings) {
    // Each machine simulates without trouble but makes poor C++: no header to include, a keyword
    // as the name of an event, an action that collides with a name of the generated class.
    struct Case {
        std::string description;
        std::string code;
    } cases[] = {
        {"FSMName M\nContext C\n{\n  A go A { }\n}\n", "[missing-header]"},
        {"FSMName M\nContext C\nHeader c.h\n{\n  A delete A { }\n}\n", "[cxx-keyword]"},
        {"FSMName M\nContext C\nHeader c.h\n{\n  A go A SetState\n}\n", "[name-collision]"},
    };
    for (const Case& c : cases) {
        // The machine with the keyword has delete as its only event; the other two have go.
        std::string event = c.code == "[cxx-keyword]" ? "delete" : "go";
        Outcome outcome = fsmsim({"m.fsm", event}, "", {{"m.fsm", c.description}});
        // The start line is eight characters long. Only it is compared, since the step after it
        // differs from case to case.
        EXPECT_EQ(outcome.out.substr(0, 8), "start A\n") << c.description;
        EXPECT_NE(outcome.err.find(": warning: "), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.code), std::string::npos) << outcome.err;
        // Neither a finding nor a closing message may call any of this an error.
        EXPECT_EQ(outcome.err.find("error"), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.status, 0);

        // The same run without warnings is silent, so the three findings really are of the kind
        // that --no-warnings turns off.
        outcome = fsmsim({"--no-warnings", "m.fsm", event}, "", {{"m.fsm", c.description}});
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 0);
    }
}

TEST(FsmsimUsage, UsageErrorsAndUnreadableFilesEndWithStatusTwo) {
    // The message stands between the program's name and the help hint, which the loop adds. An
    // option that needs a value takes the next argument whatever it is: --format before
    // turnstile.fsm complains of that name as a format, and only an option at the end, or one with
    // nothing after =, is told that it needs a value.
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{}, "no FILE: name the description's file, or - for standard input"},
        {{"--frobnicate", "turnstile.fsm"}, "unrecognized option '--frobnicate'"},
        {{"--fr\033[2Job", "turnstile.fsm"}, "unrecognized option '--fr\\x1b[2Job'"},
        {{"--format=xml", "turnstile.fsm"}, "--format takes text or json, not 'xml'"},
        {{"--cover", "turnstile.fsm", "coin"}, "--cover takes no EVENT"},
        {{"--replay=t.jsonl", "turnstile.fsm", "coin"}, "--replay takes no EVENT"},
        {{"turnstile.fsm", "--replay"}, "--replay needs a trace: --replay=TRACE"},
        {{"--replay=", "turnstile.fsm"}, "--replay needs a trace: --replay=TRACE"},
        {{"turnstile.fsm", "--format"}, "--format needs a format: --format=text or --format=json"},
        {{"--format=", "turnstile.fsm"}, "--format needs a format: --format=text or --format=json"},
        {{"--format", "turnstile.fsm"}, "--format takes text or json, not 'turnstile.fsm'"},
        {{"--formats=json", "turnstile.fsm"}, "unrecognized option '--formats=json'"},
        {{"--cover", "--replay=t.jsonl", "turnstile.fsm"},
         "--cover and --replay cannot go together"},
        {{"--list-events", "--cover", "turnstile.fsm"},
         "--list-events and --cover cannot go together"},
        {{"--list-events", "turnstile.fsm", "coin"}, "--list-events takes no EVENT"},
        {{"--list-events", "--format=json", "turnstile.fsm"},
         "--format=json and --list-events cannot go together: the list is text"},
        {{"--replay=-", "-"}, "the description and the trace cannot both come from standard input"},
        {{"--format=json", "turnstile.fsm", "--replay=t.jsonl"},
         "--format=json and --replay cannot go together: the replay's report is text"},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim(c.arguments);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err,
                  "fsmsim: " + c.message + "\nTry 'fsmsim --help' for more information.\n");
        EXPECT_EQ(outcome.status, 2);
    }
    // A file that cannot be read also ends with 2, but the message is the system's reason, without
    // the hint to try --help.
    Outcome missing = fsmsim({"absent.fsm"});
    EXPECT_EQ(missing.err, "fsmsim: absent.fsm: No such file or directory\n");
    EXPECT_EQ(missing.status, 2);
    // A directory may open without an error and fail only when read, so it is tried apart from the
    // absent file.
    Outcome directory = fsmsim({"."});
    EXPECT_EQ(directory.err, "fsmsim: .: Is a directory\n");
    EXPECT_EQ(directory.status, 2);
}

TEST(FsmsimUsage, HelpAndVersion) {
    Outcome help = fsmsim({"--help"});
    // Only the first line is fixed here; the rest of the help may change without touching this
    // test.
    EXPECT_EQ(help.out.rfind("Usage: fsmsim [OPTION]... FILE [EVENT]...\n", 0), 0u);
    EXPECT_EQ(help.status, 0);
    Outcome version = fsmsim({"--version"});
    EXPECT_EQ(version.out.rfind(std::string("fsmsim (fsm2cpp) ") + FSM2CPP_VERSION + "\n", 0), 0u);
    EXPECT_NE(version.out.find("Licence: MIT."), std::string::npos);
    EXPECT_EQ(version.status, 0);
}

// What --cover writes on standard error for the turnstile in text form: Museum is the one state
// that no event leads to, and visit its one event.
const char* const coverNote = "turnstile.fsm:22:3: note: 'visit' in 'Museum' cannot be taken: "
                              "no events lead from the start to 'Museum'\n";

// Whatever the mode, a standard output that cannot be written is reported, with status 1: one
// that is full and one closed before fsmsim starts; a pipe whose reader has gone ends it by
// SIGPIPE.
TEST(FsmsimUsage, EveryFailedWriteOfStandardOutputIsReported) {
    // The order within a mode matters: the loop below recognises --cover by its place as the
    // second argument, and expects coverNote only then.
    const std::vector<std::vector<std::string>> modes = {
        {"--help"},
        {"--version"},
        {"--no-warnings", "turnstile.fsm", "coin", "push"},
        {"--no-warnings", "turnstile.fsm"}, // the events from standard input
        {"--no-warnings", "--format=json", "turnstile.fsm", "coin"},
        {"--no-warnings", "--cover", "turnstile.fsm"},
        {"--no-warnings", "--replay=t.jsonl", "turnstile.fsm"},
        {"--no-warnings", "--list-events", "turnstile.fsm"},
    };
    // One way to make standard output fail. set changes the options of a run before it starts, and
    // reason is the system's text for the error that results. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Way {
        const char* name;
        void (*set)(RunOptions&);
        const char* reason;
    } ways[] = {
        {"full", [](RunOptions& o) { o.standardOutputPath = "/dev/full"; },
         "No space left on device"},
        {"closed", [](RunOptions& o) { o.closeStandardOutput = true; }, "Bad file descriptor"},
    };
    // One directory serves all the runs, so fsmsim() is not used here. Each run must find and
    // leave just the two files written next.
    TemporaryDirectory directory;
    writeFile(directory.path() + "/turnstile.fsm", turnstile());
    // A trace with nothing but the right start replays without a difference, so a status of 1 in
    // that mode can come only from the failed write.
    writeFile(directory.path() + "/t.jsonl", "{\"start\":\"Locked\"}\n");
    for (const auto& arguments : modes)
        for (const Way& way : ways) {
            // Made anew for each run, so that a full output does not carry over into the run with
            // a closed one.
            RunOptions options;
            options.arguments = arguments;
            options.directory = directory.path();
            way.set(options);
            // The input matters to the mode that names no events; the others get it all the same,
            // which keeps the loop uniform.
            RunResult result = runProgram(FSMSIM_BINARY, "coin\npush\n", options);
            std::string context = ::testing::PrintToString(arguments) + ", " + way.name;
            // --cover's notes come first, on standard error as always.
            std::string notes = arguments.size() > 1 && arguments[1] == "--cover" ? coverNote : "";
            // The reason must be there once and alone: no second message, and none of the output
            // that was meant for the other stream.
            EXPECT_EQ(result.standardError, notes + "fsmsim: standard output: " + way.reason + "\n")
                << context;
            EXPECT_EQ(result.exitStatus, 1) << context;
            EXPECT_EQ(result.files.size(), 2u) << context;
        }
    // A reader that has gone ends fsmsim quietly, by SIGPIPE, as any filter.
    for (const auto& arguments : modes) {
        RunOptions options;
        options.arguments = arguments;
        options.directory = directory.path();
        options.standardOutputReaderGone = true;
        RunResult result = runProgram(FSMSIM_BINARY, "coin\npush\n", options);
        std::string context = ::testing::PrintToString(arguments);
        // The process has to die by the signal itself, so no exit status is looked at.
        EXPECT_EQ(result.signal, SIGPIPE) << context;
        // --cover may have written its notes by then, so this looks only for the report of a
        // failed write and not for an empty standard error.
        EXPECT_EQ(result.standardError.find("standard output"), std::string::npos) << context;
    }
}

// The events in the order the description first names them, those of a state that cannot be
// reached among them; what cannot run lists nothing.
TEST(FsmsimListEvents, TheMachinesEventsOneALine) {
    Outcome listed = fsmsim({"--list-events", "turnstile.fsm"});
    // powerFail comes first, as the super state that holds it comes before the others, and visit
    // last, from Museum.
    EXPECT_EQ(listed.out, "powerFail\ncoin\npush\nrepair\nvisit\n");
    EXPECT_EQ(listed.err, unreachableWarning);
    EXPECT_EQ(listed.status, 0);

    // Without any state there is nowhere to start. That is an error and not a warning, so
    // --no-warnings does not hide it.
    listed = fsmsim({"--no-warnings", "--list-events", "-"}, "FSMName M Context C Header c.h {}");
    EXPECT_EQ(listed.out, "");
    EXPECT_NE(listed.err.find("[no-start-state]"), std::string::npos) << listed.err;
    EXPECT_EQ(listed.status, 1);

    // A state without transitions is enough to run. The list is then empty, which is a success and
    // not a failure.
    listed =
        fsmsim({"--no-warnings", "--list-events", "-"}, "FSMName M Context C Header c.h { A * }");
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.status, 0);
}

TEST(FsmsimCover, SequencesOnStandardOutputAndTheUntakenPairsAsNotes) {
    Outcome text = fsmsim({"--cover", "--no-warnings", "turnstile.fsm"});
    // Seven pairs can be taken. The first sequence takes six: powerFail in Locked, repair in
    // Broken, coin in Locked, coin and push in Unlocked, push in Locked. Only powerFail in
    // Unlocked is left, and the second sequence, from the start again, goes there through coin.
    EXPECT_EQ(text.out, "powerFail repair coin coin push push\ncoin powerFail\n");
    EXPECT_EQ(text.err, coverNote);
    EXPECT_EQ(text.status, 0);

    Outcome json = fsmsim({"--cover", "--format=json", "--no-warnings", "turnstile.fsm"});
    // In JSON the pair that cannot be taken is a record on standard output, where the text form
    // has a note on standard error; hence the empty err below.
    EXPECT_EQ(json.out,
              "{\"sequence\":[\"powerFail\",\"repair\",\"coin\",\"coin\",\"push\",\"push\"]}\n"
              "{\"sequence\":[\"coin\",\"powerFail\"]}\n"
              "{\"unreachable\":\"Museum\",\"event\":\"visit\"}\n");
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(json.status, 0);

    // A start state without transitions needs no sequence, and a note says so, in both forms.
    for (const char* format : {"--format=text", "--format=json"}) {
        // The start state A handles nothing, and B, which handles go, has no event leading to it.
        // So there is no sequence, and one pair that cannot be taken.
        Outcome none = fsmsim(
            {"--cover", "--no-warnings", format, "m.fsm"}, "",
            {{"m.fsm", "FSMName M Context C Header c.h Initial A\n{\n  A *\n  B go A {}\n}\n"}});
        // The nine characters of --format= take the indexes 0 to 8, so index 9 is the first letter
        // of the value: j for json, t for text.
        bool json = format[9] == 'j';
        EXPECT_EQ(none.out, json ? "{\"unreachable\":\"B\",\"event\":\"go\"}\n" : "");
        // The note on the start state goes to standard error in both forms; the one on B does so
        // only in text, since JSON has a record for it.
        EXPECT_EQ(none.err,
                  std::string("m.fsm:3:3: note: no transition can be taken: the start state 'A' "
                              "handles no event, so there is no sequence to write\n") +
                      (json ? ""
                            : "m.fsm:4:3: note: 'go' in 'B' cannot be taken: no events lead from "
                              "the start to 'B'\n"));
        EXPECT_EQ(none.status, 0);
    }
}

TEST(FsmsimReplay, ARecordedTraceReplaysAsRecorded) {
    Outcome recorded = fsmsim(with({"--format=json", "--no-warnings", "turnstile.fsm"}, events));
    // The output recorded here is the trace that is replayed, so there is no point in going on
    // without it.
    ASSERT_EQ(recorded.status, 0);
    Outcome replayed = fsmsim({"--replay=t.jsonl", "--no-warnings", "turnstile.fsm"}, "",
                              {{"t.jsonl", recorded.out}});
    // The trace has eight records, but the start is not a step: only the seven events count.
    EXPECT_EQ(replayed.out, "t.jsonl: 7 steps as recorded\n");
    EXPECT_EQ(replayed.err, "");
    EXPECT_EQ(replayed.status, 0);

    // Written by hand: blanks, keys in another order, empty lines, a start in the middle, which
    // starts the machine again, and a state forced, as :force records it.
    std::string byHand = "{ \"start\": \"Locked\" }\n\n"
                         "{\"to\":\"Unlocked\",\"event\":\"coin\",\"from\":\"Locked\","
                         "\"actions\":[\"unlatch\",\"countCoin\"],\"by\":\"Locked\"}\n"
                         "{\"start\":\"Locked\"}\n"
                         "{\"event\":\"push\",\"from\":\"Locked\",\"to\":\"Locked\","
                         "\"by\":\"Locked\",\"actions\":[]}\n"
                         "{\"force\":\"Museum\"}\n"
                         "{\"event\":\"visit\",\"from\":\"Museum\",\"to\":\"Museum\","
                         "\"by\":\"Museum\",\"actions\":[]}\n";
    replayed = fsmsim({"--replay", "-", "--no-warnings", "turnstile.fsm"}, byHand);
    // coin, push and visit are the three steps; the two starts and the force are not counted. A
    // trace from standard input goes by the name <stdin>.
    EXPECT_EQ(replayed.out, "<stdin>: 3 steps as recorded\n");
    EXPECT_EQ(replayed.status, 0);
}

TEST(FsmsimReplay, TheFirstDifferingStepShownAsExpectedAndActual) {
    // The traces cover a wrong target, a wrong start, an unknown event and states that cannot be
    // forced. An event the machine does not have is a difference even where the trace records an
    // FSMError for it, since that error belongs to known events only.
    struct Case {
        // In the first trace a bad record follows the one that differs. It must not be mentioned:
        // the replay stops at the first difference.
        std::string trace;
        // The expected line is the record as the trace has it, without the blanks around it, while
        // the actual one is the machine's own step or the reason it took none. The number after
        // the name is the line in the trace.
        std::string shown;
    } cases[] = {
        {"{\"start\":\"Locked\"}\n"
         "{\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Locked\",\"by\":\"Locked\","
         "\"actions\":[\"unlatch\",\"countCoin\"]}\n"
         "{\"event\":\"nonsense\"}\n",
         "t.jsonl:2: the machine differs from the trace\n"
         "  expected: {\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Locked\",\"by\":\"Locked\","
         "\"actions\":[\"unlatch\",\"countCoin\"]}\n"
         "  actual:   "
         "{\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Unlocked\",\"by\":\"Locked\","
         "\"actions\":[\"unlatch\",\"countCoin\"]}\n"},
        {"{\"start\":\"Unlocked\"}\n", "t.jsonl:1: the machine differs from the trace\n"
                                       "  expected: {\"start\":\"Unlocked\"}\n"
                                       "  actual:   {\"start\":\"Locked\"}\n"},
        {"{\"start\":\"Locked\"}\n  "
         "{\"event\":\"kick\",\"from\":\"Locked\",\"error\":\"FSMError\"}  \n",
         "t.jsonl:2: the machine differs from the trace\n"
         "  expected: {\"event\":\"kick\",\"from\":\"Locked\",\"error\":\"FSMError\"}\n"
         "  actual:   'kick' is not an event of Turnstile; its events are powerFail, coin, push, "
         "repair, visit\n"},
        // A state that cannot be forced: none of that name, or a super state.
        {"{\"start\":\"Locked\"}\n{\"force\":\"Closed\"}\n",
         "t.jsonl:2: the machine differs from the trace\n"
         "  expected: {\"force\":\"Closed\"}\n"
         "  actual:   'Closed' is not a concrete state of Turnstile; its concrete states are "
         "Locked, Broken, Unlocked, Museum\n"},
        {"{\"start\":\"Locked\"}\n{\"force\":\"Powered\"}\n",
         "t.jsonl:2: the machine differs from the trace\n"
         "  expected: {\"force\":\"Powered\"}\n"
         "  actual:   'Powered' is a super state; the machine is only ever in a concrete state\n"},
        // What the trace holds is shown escaped as well: the JSON escape as written, the bytes
        // of a control character outside ASCII as \xNN, and the name that is no event.
        {"{\"start\":\"Locked\"}\n"
         "{\"event\":\"co\\u001b[2Jin\",\"from\":\"\xc2\x9b\",\"error\":\"FSMError\"}\n",
         "t.jsonl:2: the machine differs from the trace\n"
         "  expected: "
         "{\"event\":\"co\\u001b[2Jin\",\"from\":\"\\xc2\\x9b\",\"error\":\"FSMError\"}\n"
         "  actual:   'co\\x1b[2Jin' is not an event of Turnstile; its events are powerFail, coin, "
         "push, repair, visit\n"},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim({"--no-warnings", "turnstile.fsm", "--replay=t.jsonl"}, "",
                                 {{"t.jsonl", c.trace}});
        // The difference is the replay's result, so it goes to standard output, with status 1; a
        // trace that cannot be read as one goes to standard error with status 2, as the next test
        // shows.
        EXPECT_EQ(outcome.out, c.shown);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.status, 1);
    }
}

TEST(FsmsimReplay, WhatIsNoTraceEndsWithStatusTwo) {
    struct Case {
        std::string trace;
        std::string message;
    } cases[] = {
        {"", "t.jsonl: no records; a trace must start with {\"start\":STATE}, as fsmsim "
             "--format=json writes it"},
        {"\n  \n", "t.jsonl: no records; a trace must start with {\"start\":STATE}, as fsmsim "
                   "--format=json writes it"},
        {"start Locked\n", "t.jsonl:1: a record must be a JSON object, one a line"},
        {"[\"start\"]\n", "t.jsonl:1: a record must be a JSON object, one a line"},
        {"{\"start\":\"Locked\",\n\"event\":\"coin\"}\n",
         "t.jsonl:1: a record must be a JSON object, one a line"},
        {"{\"start\":\"Locked\"}\n{\"state\":\"Locked\"}\n",
         "t.jsonl:2: a record must have \"start\", \"event\" or \"force\""},
        {"{\"start\":\"Locked\"}\n{\"event\":42}\n",
         "t.jsonl:2: \"event\" must be a string, not a number"},
        {"{\"start\":null}\n", "t.jsonl:1: \"start\" must be a string, not null"},
        {"{\"start\":\"Locked\"}\n{\"event\":[\"coin\"]}\n",
         "t.jsonl:2: \"event\" must be a string, not an array"},
        {"{\"start\":\"Locked\",\"event\":\"coin\"}\n",
         "t.jsonl:1: a record must have just one of \"start\", \"event\" and \"force\""},
        {"{\"start\":\"Locked\"}\n{\"force\":7}\n",
         "t.jsonl:2: \"force\" must be a string, not a number"},
        {"{\"event\":\"coin\"}\n", "t.jsonl:1: a trace must start with {\"start\":STATE}"},
    };
    for (const Case& c : cases) {
        Outcome outcome = fsmsim({"--no-warnings", "--replay=t.jsonl", "turnstile.fsm"}, "",
                                 {{"t.jsonl", c.trace}});
        // Some of these traces begin with a good start record. Nothing may be reported on standard
        // output for it once a later line turns out to be no record.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "fsmsim: " + c.message + "\n");
        EXPECT_EQ(outcome.status, 2);
    }
    Outcome missing = fsmsim({"--no-warnings", "--replay=absent.jsonl", "turnstile.fsm"});
    EXPECT_EQ(missing.err, "fsmsim: absent.jsonl: No such file or directory\n");
    EXPECT_EQ(missing.status, 2);
}

} // namespace

// The generated code calls an action on the machine object, whose own members hide the
// context's: an action named like an event runs that event, nested, from the state current at
// that point; one named GetState runs the machine's GetState, which changes nothing.
const std::string nestedItems = "FSMName M\nContext C\nHeader c.h\n";

TEST(FsmsimNested, AnActionNamedLikeAnEventRunsItNestedInBothForms) {
    // The machine has moved to the target before the actions run. In the first case e takes A to
    // B, and the action e then fires in B and leads back to A, so the second e from the command
    // line starts in A again and gives the same two lines.
    struct Case {
        std::string body;
        std::vector<std::string> events;
        // A nested step stands below the step that fired it, two blanks further in for each level.
        std::string text;
        // A nested step stands inside the actions of the outer one, at the place of the action
        // that fired it, between the plain names that ran before and after.
        std::string json;
    } cases[] = {
        // The event ends in A, and the context sees only x.
        {"{\n  A { e B e }\n  B { e A x }\n}\n",
         {"e", "e"},
         "start A\ne: A -> B { e }\n  e: B -> A { x }\ne: A -> B { e }\n  e: B -> A { x }\n",
         "{\"start\":\"A\"}\n"
         "{\"event\":\"e\",\"from\":\"A\",\"to\":\"B\",\"by\":\"A\",\"actions\":[{\"event\":\"e\","
         "\"from\":\"B\",\"to\":\"A\",\"by\":\"B\",\"actions\":[\"x\"]}]}\n"
         "{\"event\":\"e\",\"from\":\"A\",\"to\":\"B\",\"by\":\"A\",\"actions\":[{\"event\":\"e\","
         "\"from\":\"B\",\"to\":\"A\",\"by\":\"B\",\"actions\":[\"x\"]}]}\n"},
        // Actions before and after; a nested event that the state does not handle calls FSMError
        // and the outer transition goes on; two levels; an inherited nested transition.
        {"Initial A\n{\n  (P) { f C y }\n  A { go B { x f z stop } }\n  B : P { g A { } }\n"
         "  C { stop A { g } }\n}\n",
         {"go"},
         "start A\ngo: A -> B { x f z stop }\n  f: B -> C (by P) { y }\n"
         "  stop: C -> A { g }\n    g: A: not handled, FSMError(\"g\", \"A\")\n",
         "{\"start\":\"A\"}\n"
         "{\"event\":\"go\",\"from\":\"A\",\"to\":\"B\",\"by\":\"A\",\"actions\":[\"x\","
         "{\"event\":\"f\",\"from\":\"B\",\"to\":\"C\",\"by\":\"P\",\"actions\":[\"y\"]},\"z\","
         "{\"event\":\"stop\",\"from\":\"C\",\"to\":\"A\",\"by\":\"C\",\"actions\":["
         "{\"event\":\"g\",\"from\":\"A\",\"error\":\"FSMError\"}]}]}\n"},
        // GetState, alone and beside a nested event.
        {"{\n  A { e B { GetState y } }\n  B { e A { GetState e2 } e2 B { } }\n}\n",
         {"e", "e"},
         "start A\ne: A -> B { GetState y }\n"
         "  GetState: the machine's own member runs, not the context's action; nothing changes\n"
         "e: B -> A { GetState e2 }\n"
         "  GetState: the machine's own member runs, not the context's action; nothing changes\n"
         "  e2: A: not handled, FSMError(\"e2\", \"A\")\n",
         "{\"start\":\"A\"}\n"
         "{\"event\":\"e\",\"from\":\"A\",\"to\":\"B\",\"by\":\"A\",\"actions\":["
         "{\"member\":\"GetState\"},\"y\"]}\n"
         "{\"event\":\"e\",\"from\":\"B\",\"to\":\"A\",\"by\":\"B\",\"actions\":["
         "{\"member\":\"GetState\"},{\"event\":\"e2\",\"from\":\"A\",\"error\":\"FSMError\"}]}\n"},
    };
    for (const Case& c : cases) {
        // Kept in a variable because the same directory contents, with the trace added, are needed
        // for the two replays.
        std::map<std::string, std::string> files = {{"m.fsm", nestedItems + c.body}};
        Outcome text = fsmsim(with({"--no-warnings", "m.fsm"}, c.events), "", files);
        EXPECT_EQ(text.out, c.text) << c.body;
        EXPECT_EQ(text.err, "");
        EXPECT_EQ(text.status, 0);
        Outcome json =
            fsmsim(with({"--no-warnings", "--format=json", "m.fsm"}, c.events), "", files);
        EXPECT_EQ(json.out, c.json) << c.body;
        EXPECT_EQ(json.status, 0);

        // The trace replays, nested events and all; a nested step that differs is a difference.
        files["t.jsonl"] = json.out;
        // Only the outer events count as steps: the first case has two, though four transitions
        // are taken.
        Outcome replayed = fsmsim({"--no-warnings", "--replay=t.jsonl", "m.fsm"}, "", files);
        EXPECT_EQ(replayed.out, "t.jsonl: " + std::to_string(c.events.size()) +
                                    (c.events.size() == 1 ? " step" : " steps") + " as recorded\n");
        EXPECT_EQ(replayed.status, 0);
        std::string changed = json.out;
        // rfind finds the last event record, which in these traces is a nested one, and the search
        // from there finds its from. Adding 8, the length of "from":" as it stands in the record,
        // puts the Z before the state's name, so that B becomes ZB, a state the machine cannot
        // have been in.
        changed.insert(changed.find("\"from\":\"", changed.rfind("{\"event\":")) + 8, "Z");
        files["t.jsonl"] = changed;
        replayed = fsmsim({"--no-warnings", "--replay=t.jsonl", "m.fsm"}, "", files);
        EXPECT_NE(replayed.out.find(": the machine differs from the trace\n"), std::string::npos)
            << changed;
        // The outer event and its target are unchanged, so a comparison that skipped the actions
        // would miss this.
        EXPECT_EQ(replayed.status, 1);
    }
}

// A chain of nested events that comes back to an event in a state where it still runs never
// ends: the generated code recurses without end. fsmsim says so before it runs anything, for
// every state, reachable or not, since the machine's events may come in any order.
TEST(FsmsimNested, AChainThatNeverEndsIsReportedAndNotRun) {
    // In the second machine e leads from A to B and fires f; B inherits f from P, which leads to A
    // and fires e, and the chain is back where it began. The error is placed at the action that
    // starts the chain, and a note at each later one, so a chain of one event has no note.
    struct Case {
        std::string body;
        std::string err;
    } cases[] = {
        {"{\n  A { e A e }\n}\n",
         "m.fsm:5:11: error: the nested events never end: e in A -> e in A -> ... (an action named "
         "like an event fires that event); the generated code recurses without end "
         "[endless-nested-events]\n"
         "    5 |   A { e A e }\n"
         "      |           ^\n"},
        // Through two states, the second inheriting its transition; the notes follow the chain.
        {"{\n  (P) { f A { x e } }\n  A { e B { f } go A { } }\n  B : P *\n}\n",
         "m.fsm:6:13: error: the nested events never end: e in A -> f in B -> e in A -> ... (an "
         "action named like an event fires that event); the generated code recurses without end "
         "[endless-nested-events]\n"
         "    6 |   A { e B { f } go A { } }\n"
         "      |             ^\n"
         "m.fsm:5:17: note: the action 'e' fires 'e' in 'A' again\n"
         "    5 |   (P) { f A { x e } }\n"
         "      |                 ^\n"},
        // Only in a state that no event leads to, and two chains: each is reported once.
        {"{\n  A go A { }\n  B { e B f f B e }\n  C { g C g }\n}\n",
         "m.fsm:6:11: error: the nested events never end: e in B -> f in B -> e in B -> ... (an "
         "action named like an event fires that event); the generated code recurses without end "
         "[endless-nested-events]\n"
         "    6 |   B { e B f f B e }\n"
         "      |           ^\n"
         "m.fsm:6:17: note: the action 'e' fires 'e' in 'B' again\n"
         "    6 |   B { e B f f B e }\n"
         "      |                 ^\n"
         "m.fsm:7:11: error: the nested events never end: g in C -> g in C -> ... (an action named "
         "like an event fires that event); the generated code recurses without end "
         "[endless-nested-events]\n"
         "    7 |   C { g C g }\n"
         "      |           ^\n"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> files = {{"m.fsm", nestedItems + c.body}};
        // A trace of events, the cover and the JSON form all refuse the machine alike. The first
        // machine has no event go, yet nothing is said of that: the chains are looked for before
        // the events are.
        for (const std::vector<std::string>& arguments :
             std::vector<std::vector<std::string>>{{"--no-warnings", "m.fsm", "go"},
                                                   {"--no-warnings", "--cover", "m.fsm"},
                                                   {"--no-warnings", "--format=json", "m.fsm"}}) {
            Outcome outcome = fsmsim(arguments, "", files);
            // Not even the start line is written.
            EXPECT_EQ(outcome.out, "");
            EXPECT_EQ(outcome.err, c.err + "fsmsim: m.fsm: the machine is not run\n") << c.body;
            EXPECT_EQ(outcome.status, 1);
        }
    }
}

// Nested events that end, but more of them, or deeper, than fsmsim follows: not run either.
TEST(FsmsimNested, NestedEventsBeyondTheLimitsAreNotRun) {
    // Each event fires the next one twice: 2^14 - 2 nested events for e0.
    std::string many = nestedItems + "{\n  A {\n";
    // An event that fires the next one twice has two nested events plus twice those of the next.
    // From e13 with none this gives 2 for e12, 6 for e11, and so on to 8190 for e1 and 16382 for
    // e0, above the limit of 10000 though only 13 levels deep.
    for (int i = 0; i < 13; ++i)
        many += "    e" + std::to_string(i) + " A { e" + std::to_string(i + 1) + " e" +
                std::to_string(i + 1) + " }\n";
    // The last event has no actions, which is what ends the chain.
    many += "    e13 A { }\n  }\n}\n";
    // e in S0 fires e in S1, ..., which fires e in S101, which does not handle it.
    std::string deep = nestedItems + "{\n";
    // S0 to S100 each fire e in the following state. From S0 the first nested event is in S1 and
    // the last in S101, 101 levels down, one more than allowed, while their number, 101, is far
    // below the other limit.
    for (int i = 0; i < 101; ++i)
        deep += "  S" + std::to_string(i) + " { e S" + std::to_string(i + 1) + " e }\n";
    // S101 is declared without transitions, so the chain ends there in an FSMError.
    deep += "  S101 *\n}\n";
    struct Case {
        std::string description;
        std::string err;
    } cases[] = {
        {many, "m.fsm:6:5: error: the event 'e0' in 'A' fires more than 10000 nested events (an "
               "action named like an event fires that event); fsmsim follows at most 10000 nested "
               "events of one event, 100 deep [too-many-nested-events]\n"
               "    6 |     e0 A { e1 e1 }\n"
               "      |     ^~\n"},
        {deep, "m.fsm:5:8: error: the event 'e' in 'S0' fires nested events more than 100 deep (an "
               "action named like an event fires that event); fsmsim follows at most 10000 nested "
               "events of one event, 100 deep [too-many-nested-events]\n"
               "    5 |   S0 { e S1 e }\n"
               "      |        ^\n"},
    };
    for (const Case& c : cases) {
        // Both machines get e0, which the second does not have. As with the endless chains, the
        // limits are checked first, so that is not reported.
        Outcome outcome = fsmsim({"--no-warnings", "m.fsm", "e0"}, "", {{"m.fsm", c.description}});
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err + "fsmsim: m.fsm: the machine is not run\n");
        EXPECT_EQ(outcome.status, 1);
    }
    // At the limits, the machine runs: e1 fires 8190 nested events, e in S1 100 levels.
    Outcome outcome = fsmsim({"--no-warnings", "m.fsm", "e1"}, "",
                             {{"m.fsm", many.replace(many.find("    e0 A"), 19, "")}});
    // Without the line of e0, the largest count is that of e1. The 19 characters cut are that
    // whole line with its four blanks and its end.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The trace has the start line, the line of e1 itself and one line for each nested event.
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 2 + 8190);
    outcome = fsmsim({"--no-warnings", "m.fsm", "e"}, "",
                     {{"m.fsm", "Initial S1\n" + deep.replace(deep.find("  S0 {"), 17, "")}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // With S0 gone and S1 as the start, S101 is at level 100. Two blanks a level make 200, and the
    // line end before them shows that there are no more.
    EXPECT_NE(outcome.out.find("\n" + std::string(200, ' ') + "e: S101: not handled"),
              std::string::npos);
}
