// The warnings' claims, shown by the compiler: the generated code of each case is built with g++
// and run, or built in the dialect a warning names, and fsmcheck's verdict on the case is
// checked beside it.
#include "check/checker.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace fsm2cpp;

namespace {

const std::string header = "FSMName Door\nContext DoorControl\nHeader doorControl.h\n";

// The context class: each action prints its name, and FSMError what it was told.
std::string contextClass(const std::vector<std::string>& actions, const std::string& context) {
    std::string text = "#include <cstdio>\nclass " + context + " {\npublic:\n";
    for (const std::string& action : actions)
        text += "    void " + action + "() { std::puts(\"context " + action + "\"); }\n";
    return text + "    void FSMError(const char* e, const char* s) { std::printf(\"error %s in "
                  "%s\\n\", e, s); }\n};\n";
}

struct Built {
    std::string failure; // fsm2cpp's or g++'s output when either fails
    std::string output;  // the program's standard output
};

// fsm2cpp on the description, then g++ on the implementation file and a main that runs the
// statements given; the program's output. With no statements, only the implementation file is
// compiled, in the dialect given.
Built buildAndRun(const std::string& description, const std::vector<std::string>& actions,
                  const std::string& statements, const std::string& standard = "c++17",
                  const std::string& context = "DoorControl") {
    TemporaryDirectory directory;
    RunOptions inDirectory;
    inDirectory.directory = directory.path();
    RunResult generated = runProgram(fsm2cppPath(), description, inDirectory);
    if (generated.exitStatus != 0)
        return {"fsm2cpp: " + generated.standardOutput + generated.standardError, ""};
    writeFile(directory.path() + "/doorControl.h", contextClass(actions, context));
    writeFile(directory.path() + "/main.cpp", "#include \"door.h\"\n#include <cstdio>\nint main() "
                                              "{\n    Door door;\n" +
                                                  statements + "}\n");
    std::string files = statements.empty() ? "-fsyntax-only door.cpp" : "-o door door.cpp main.cpp";
    RunResult compiled =
        runFromShell(GXX_BINARY, "exec \"$0\" -std=" + standard + " " + files, "", inDirectory);
    if (compiled.exitStatus != 0)
        return {"g++: " + compiled.standardError, ""};
    if (statements.empty())
        return {};
    RunResult ran = runProgram(directory.path() + "/door", "", inDirectory);
    return {"", ran.standardOutput};
}

bool warns(const std::string& description, Code code) {
    for (const Finding& finding : checkText(description, CheckOptions{}).findings)
        if (finding.id == code)
            return true;
    return false;
}

const std::string printState = "    std::puts(door.GetState().StateName());\n";

} // namespace

// The machine's GetState hides the context's: the action runs the machine's member instead.
TEST(Behaviour, AnActionNamedGetStateNeverRunsTheContexts) {
    std::string description = header + "{\n  Closed { open Opened GetState }\n  Opened *\n}\n";
    ASSERT_TRUE(warns(description, Code::ACTION_CALLS_MEMBER));
    Built built = buildAndRun(description, {"GetState"}, "    door.open();\n" + printState);
    ASSERT_EQ(built.failure, "");
    EXPECT_EQ(built.output, "Opened\n");

    // Named otherwise, the action runs, and no warning is given.
    std::string renamed = header + "{\n  Closed { open Opened getState }\n  Opened *\n}\n";
    EXPECT_FALSE(warns(renamed, Code::ACTION_CALLS_MEMBER));
    EXPECT_EQ(buildAndRun(renamed, {"getState"}, "    door.open();\n" + printState).output,
              "context getState\nOpened\n");
}

// The action close calls the machine's event close: the context's close never runs, and the
// machine takes the event in the state it has just entered.
TEST(Behaviour, AnActionNamedLikeAnEventFiresTheEvent) {
    std::string description =
        header + "{\n  Closed { open Opened close }\n  Opened { close Closed {} }\n}\n";
    ASSERT_TRUE(warns(description, Code::ACTION_CALLS_EVENT));
    Built built = buildAndRun(description, {"close"}, "    door.open();\n" + printState);
    ASSERT_EQ(built.failure, "");
    EXPECT_EQ(built.output, "Closed\n");
}

// A keyword of C++20, or GNU C++'s typeof, compiles as C++17 and fails in that dialect; the
// module words compile in every dialect and draw no warning.
TEST(Behaviour, PortabilityKeywordsBreakTheDialectTheyBelongTo) {
    struct Case {
        const char* word;
        const char* dialect; // where it fails; empty: nowhere
    } cases[] = {
        {"concept", "c++20"},   {"requires", "c++20"},  {"co_await", "c++20"},
        {"co_yield", "c++20"},  {"co_return", "c++20"}, {"char8_t", "c++20"},
        {"consteval", "c++20"}, {"constinit", "c++20"}, {"typeof", "gnu++17"},
        {"import", ""},         {"module", ""},
    };
    struct Build {
        std::string description;
        std::vector<std::string> actions;
        std::string context;
        std::string dialect;
        bool fails = false;
    };
    std::vector<Build> builds;
    for (const Case& c : cases) {
        std::string word = c.word;
        // As an event, an action and the context.
        std::vector<Build> roles = {
            {header + "{\n  Closed { " + word + " Closed {} }\n}\n", {}, "DoorControl", "", false},
            {header + "{\n  Closed { go Closed " + word + " }\n}\n",
             {word},
             "DoorControl",
             "",
             false},
            {"FSMName Door\nContext " + word + "\nHeader doorControl.h\n{\n  Closed *\n}\n",
             {},
             word,
             "",
             false},
        };
        for (Build& role : roles) {
            EXPECT_EQ(warns(role.description, Code::PORTABILITY_KEYWORD), *c.dialect != '\0')
                << role.description;
            for (const char* dialect : {"c++17", "c++20", "gnu++17"}) {
                role.dialect = dialect;
                role.fails = role.dialect == c.dialect;
                builds.push_back(role);
            }
        }
    }
    std::vector<std::string> failures(builds.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < 8; ++w)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < builds.size(); i = next++)
                failures[i] = buildAndRun(builds[i].description, builds[i].actions, "",
                                          builds[i].dialect, builds[i].context)
                                  .failure;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < builds.size(); ++i)
        EXPECT_EQ(!failures[i].empty(), builds[i].fails)
            << "-std=" << builds[i].dialect << "\n"
            << builds[i].description << failures[i].substr(0, 400);
}
