// The interactive session's logic and the trace replay as library values: what a typed line
// appends to the trace and says, the prompt, what Tab offers, and each verdict of a replay.
#include "analysis/analysis.h"
#include "sim/session.h"
#include "sim/trace_replay.h"

#include <gtest/gtest.h>

#include <vector>

using namespace fsm2cpp;

namespace {

// A turnstile whose power can fail in any state but the broken one; Museum is out of reach.
const char* const turnstile = "FSMName Turnstile\nContext TurnstileControl\nHeader t.h\n"
                              "Initial Locked\n{\n"
                              "  (Powered) { powerFail Broken alarm }\n"
                              "  Locked : Powered { coin Unlocked { unlatch countCoin } push "
                              "Locked { } }\n"
                              "  Unlocked : Powered { push Locked lock coin Unlocked refund }\n"
                              "  Broken { repair Locked { } }\n"
                              "  Museum { visit Museum { } }\n"
                              "}\n";

// Each test gets a fresh fixture, so it starts in Locked with an empty trace. Within one test the
// session keeps its state from one typed line to the next.
class SessionTest : public ::testing::Test {
  protected:
    // Must stay declared before session: members are initialised in declaration order, and
    // session's initialiser dereferences analysis.model.
    Analysis analysis = analyze(turnstile);
    Session session{*analysis.model, TraceFormat::TEXT};
    // Typed lines append here and nothing empties it between them, so a test clears it before
    // checking what the next line adds. Messages come back separately, in the Reply.
    std::string trace;

    Session::Reply type(std::string_view line) { return session.typed(line, trace); }
};

TEST_F(SessionTest, ALineOfEventsStopsAtTheFirstThatIsNone) {
    // Blanks and tabs both separate events, and each event takes its own step: coin leads to
    // Unlocked, and push leads back from there.
    EXPECT_EQ(type("  coin\tpush  ").messages, "");
    EXPECT_EQ(trace, "coin: Locked -> Unlocked { unlatch countCoin }\n"
                     "push: Unlocked -> Locked { lock }\n");
    trace.clear();
    // The coin before the unknown word stays taken and the push after it is not tried, so the
    // machine ends in Unlocked rather than back in Locked.
    Session::Reply reply = type("coin cion push");
    EXPECT_EQ(trace, "coin: Locked -> Unlocked { unlatch countCoin }\n");
    EXPECT_EQ(reply.messages, "fsmsim: 'cion' is not an event of Turnstile (did you mean "
                              "'coin'?); its events are powerFail, coin, push, repair, visit\n");
    EXPECT_FALSE(reply.quit);
    EXPECT_EQ(session.simulator().currentState(), "Unlocked");
    trace.clear();
    EXPECT_EQ(type("   ").messages, "");
    EXPECT_EQ(trace, "");
}

TEST_F(SessionTest, CommandsChangeTheStateOrSayWhatIsWrong) {
    // The rows run in order on one session, so :reset starts from the Broken that the first row
    // forced. Refused commands leave the trace empty. An unknown command is quoted by its first
    // word alone, so the escape character after :jump is not echoed, while one inside the word is
    // shown as the four characters \x1b.
    struct Case {
        const char* line;
        const char* trace;
        const char* messages;
    } cases[] = {
        {":force Broken", "force Broken\n", ""},
        {":reset", "start Locked\n", ""},
        {":force Powered", "",
         "'Powered' is a super state; the machine is only ever in a concrete state\n"},
        {":force Brokn", "",
         "'Brokn' is not a concrete state of Turnstile (did you mean 'Broken'?); its concrete "
         "states are Locked, Broken, Unlocked, Museum\n"},
        {":force", "", ":force takes one state: :force STATE\n"},
        {":force Locked Broken", "", ":force takes one state: :force STATE\n"},
        {":jump \x1b[2J", "", "':jump' is not a command; :help lists them\n"},
        {":\x1b", "", "':\\x1b' is not a command; :help lists them\n"},
        {":help", "", sessionHelp},
    };
    for (const Case& c : cases) {
        // Only the trace is emptied between rows; the machine's state carries over.
        trace.clear();
        Session::Reply reply = type(c.line);
        EXPECT_EQ(trace, c.trace) << c.line;
        EXPECT_EQ(reply.messages, c.messages) << c.line;
        EXPECT_FALSE(reply.quit) << c.line;
    }
    // Both short and long forms quit, and trailing blanks do not matter.
    for (const char* quit : {":quit", ":q", ":exit  "})
        EXPECT_TRUE(type(quit).quit) << quit;
}

TEST_F(SessionTest, ListsTheEventsAndStatesWithTheirNotes) {
    // The list depends on the current state, here Locked. An event handled by the state itself has
    // no note, one inherited from a super state names it, and the rest are marked as not handled.
    // Notes line up two blanks after the longest name, powerFail.
    EXPECT_EQ(type(":events").messages, "  powerFail  (by Powered)\n"
                                        "  coin\n"
                                        "  push\n"
                                        "  repair     (not handled: FSMError)\n"
                                        "  visit      (not handled: FSMError)\n");
    // No other state has a transition to Museum, so forcing is the way to make it current.
    type(":force Museum");
    EXPECT_EQ(type(":states").messages, "  Locked\n"
                                        "  Broken\n"
                                        "  Unlocked\n"
                                        "  Museum    (current)\n");
}

TEST_F(SessionTest, ThePromptAndWhatTabOffers) {
    EXPECT_EQ(session.greeting("t.fsm"), "Turnstile from t.fsm. Type events, or :help.\n");
    // The prompt offers what Locked handles, inherited powerFail included, and leaves out repair
    // and visit.
    EXPECT_EQ(session.prompt(), "Locked (powerFail coin push)> ");
    using Words = std::vector<std::string>;
    // The first argument is the line before the word being completed, the second the word so far.
    // Commands are offered for the first word of a line; the accepted :q and :exit are not among
    // them.
    EXPECT_EQ(session.completions("", ":"),
              (Words{":events", ":states", ":reset", ":force", ":help", ":quit"}));
    EXPECT_EQ(session.completions("", ":e"), (Words{":events"}));
    // After :force the candidates are states instead of events.
    EXPECT_EQ(session.completions(":force ", "B"), (Words{"Broken"}));
    EXPECT_EQ(session.completions("coin ", "p"), (Words{"powerFail", "push"}));
    // A command cannot follow an event, so a colon here completes to nothing.
    EXPECT_EQ(session.completions("coin ", ":"), Words{});
}

TEST(Session, ThePromptShowsSoManyEventsAsFitAndCountsTheRest) {
    std::string events;
    // Twelve events, event0 to event11: the prompt has room for eight, and 12 - 8 gives the +4.
    for (int i = 0; i < 12; ++i)
        events += " event" + std::to_string(i) + " A { }";
    Analysis analysis =
        analyze("FSMName M\nContext C\nHeader c.h\nInitial A\n{\n A {" + events + " }\n}\n");
    Session session(*analysis.model, TraceFormat::JSON);
    // Eight names and their blanks take 55 characters: a ninth would pass 60.
    EXPECT_EQ(session.prompt(), "A (event0 event1 event2 event3 event4 event5 event6 event7 +4)> ");
    std::string trace;
    session.writeStart(trace);
    // A step reports whether the name is an event. event12 is one past the last, so it returns
    // false and adds no record to the trace.
    EXPECT_TRUE(session.step("event3", trace));
    EXPECT_FALSE(session.step("event12", trace));
    EXPECT_EQ(trace, "{\"start\":\"A\"}\n{\"event\":\"event3\",\"from\":\"A\",\"to\":\"A\","
                     "\"by\":\"A\",\"actions\":[]}\n");
}

TEST(Session, ANameNotTheMachinesListsTwentyAndEscapesWhatItShows) {
    std::string events;
    // 23 events are three more than the message lists, hence "and 3 more".
    for (int i = 0; i < 23; ++i)
        events += " e" + std::to_string(i) + " A { }";
    Analysis many = analyze("{\n A {" + events + " }\n}\n");
    Simulator simulator(*many.model);
    EXPECT_EQ(notAnEventMessage("x", simulator, ""),
              "'x' is not an event of the machine; its events are e0, e1, e2, e3, e4, e5, e6, "
              "e7, e8, e9, e10, e11, e12, e13, e14, e15, e16, e17, e18, e19 and 3 more");
    Analysis none = analyze("{\n A { }\n}\n");
    // The name is 91 characters long and is cut to its first 80, with the dots outside the quotes
    // to show that they are not part of it. The newline lies beyond the cut. M comes from the
    // argument, as this definition has no FSMName line.
    EXPECT_EQ(notAnEventMessage(std::string(90, 'n') + "\n", Simulator(*none.model), "M"),
              "'" + std::string(80, 'n') + "'... is not an event of M, which has no events");
    EXPECT_EQ(shownName("a\tb"), "'a\\x09b'");
}

// Replays the lines, as the program reads them, to the verdict.
ReplayVerdict replayed(const std::vector<std::string>& lines) {
    // The analysis is made once and shared by all calls, while each call gets its own replay and
    // so begins at the first record.
    static Analysis analysis = analyze(turnstile);
    TraceReplay replay(*analysis.model, "t.jsonl");
    for (const std::string& line : lines) {
        ReplayVerdict verdict = replay.line(line);
        // The first verdict other than GOING settles the replay, and later lines are not read.
        // Only a trace that runs out gets its verdict from end().
        if (verdict.kind != ReplayVerdict::GOING)
            return verdict;
    }
    return replay.end();
}

const char* const start = R"({"start":"Locked"})";
// The keys stand in the order in which the replay writes its own record, because a test below
// compares this text with the "actual" line character for character.
const char* const coin =
    R"({"event":"coin","from":"Locked","to":"Unlocked","by":"Locked","actions":["unlatch","countCoin"]})";

TEST(TraceReplay, AgreesWithARecordedTraceWhateverItsLayout) {
    // Blank lines, outer blanks and key order do not count. The force is needed because repair is
    // handled only in Broken. Only events count as steps: coin and repair make 2, the start and
    // the force none.
    ReplayVerdict verdict = replayed({start, "", coin, R"(  {"force":"Broken"}  )",
                                      R"({"event":"repair",)"
                                      R"( "actions":[], "by":"Broken",)"
                                      R"( "to":"Locked", "from":"Broken"})"});
    EXPECT_EQ(verdict.kind, ReplayVerdict::MATCHED);
    EXPECT_EQ(verdict.text, "t.jsonl: 2 steps as recorded\n");
    EXPECT_EQ(replayed({start}).text, "t.jsonl: 0 steps as recorded\n");
}

TEST(TraceReplay, SaysWhereTheMachineDiffers) {
    ReplayVerdict wrongTarget =
        replayed({start, "  ",
                  R"( {"event":"coin","from":"Locked","to":"Broken","by":"Locked","actions":[]})"});
    EXPECT_EQ(wrongTarget.kind, ReplayVerdict::DIFFERS);
    EXPECT_EQ(wrongTarget.text,
              "t.jsonl:3: the machine differs from the trace\n"
              "  expected: {\"event\":\"coin\",\"from\":\"Locked\",\"to\":\"Broken\",\"by\":"
              "\"Locked\",\"actions\":[]}\n"
              "  actual:   " +
                  std::string(coin) + "\n");
    // A well-formed record with an event the machine lacks is a difference, not a malformed trace,
    // even without from, to, by and actions. Forcing the super state Powered below is judged the
    // same way.
    ReplayVerdict unknown = replayed({start, R"({"event":"kick"})"});
    EXPECT_EQ(unknown.kind, ReplayVerdict::DIFFERS);
    EXPECT_EQ(unknown.text, "t.jsonl:2: the machine differs from the trace\n"
                            "  expected: {\"event\":\"kick\"}\n"
                            "  actual:   'kick' is not an event of Turnstile; its events are "
                            "powerFail, coin, push, repair, visit\n");
    EXPECT_EQ(replayed({start, R"({"force":"Powered"})"}).kind, ReplayVerdict::DIFFERS);
}

TEST(TraceReplay, RefusesWhatIsNoTrace) {
    // An empty list and one of blank lines both reach end() without a record, so their message has
    // no line number. The other rows fail at the record itself, and these texts end without a
    // newline, unlike the other verdicts' texts.
    struct Case {
        std::vector<std::string> lines;
        const char* problem;
    } cases[] = {
        {{},
         "t.jsonl: no records; a trace must start with {\"start\":STATE}, as fsmsim "
         "--format=json writes it"},
        {{"", " "},
         "t.jsonl: no records; a trace must start with {\"start\":STATE}, as fsmsim "
         "--format=json writes it"},
        {{coin}, "t.jsonl:1: a trace must start with {\"start\":STATE}"},
        {{start, "[1]"}, "t.jsonl:2: a record must be a JSON object, one a line"},
        {{start, "{\"event\":"}, "t.jsonl:2: a record must be a JSON object, one a line"},
        {{start, R"({"start":"Locked","event":"coin"})"},
         "t.jsonl:2: a record must have just one of \"start\", \"event\" and \"force\""},
        {{start, R"({"event":7})"}, "t.jsonl:2: \"event\" must be a string, not a number"},
        {{start, R"({"force":null})"}, "t.jsonl:2: \"force\" must be a string, not null"},
        {{start, R"({"force":{}})"}, "t.jsonl:2: \"force\" must be a string, not an object"},
        {{start, R"({"to":"Locked"})"},
         "t.jsonl:2: a record must have \"start\", \"event\" or \"force\""},
    };
    for (const Case& c : cases) {
        ReplayVerdict verdict = replayed(c.lines);
        EXPECT_EQ(verdict.kind, ReplayVerdict::NOT_A_TRACE) << c.problem;
        EXPECT_EQ(verdict.text, c.problem);
    }
}

} // namespace
