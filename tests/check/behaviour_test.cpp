// The warnings' claims, shown by the compiler: the generated code of each case is built with g++
// and run, or built in the dialect a warning names, and fsmcheck's verdict on the case is
// checked beside it.
#include "check/checker.h"
#include "check/cxx_names.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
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
        if (finding.code == code)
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

// A keyword of C++20, GNU C++'s typeof or a macro that g++ predefines in its GNU dialects
// compiles as C++17 and fails in that dialect; the module words compile in every dialect and
// draw no warning.
TEST(Behaviour, PortabilityKeywordsBreakTheDialectTheyBelongTo) {
    struct Case {
        const char* word;
        const char* dialect; // where it fails; empty: nowhere
    } cases[] = {
        {"concept", "c++20"},   {"requires", "c++20"},  {"co_await", "c++20"},
        {"co_yield", "c++20"},  {"co_return", "c++20"}, {"char8_t", "c++20"},
        {"consteval", "c++20"}, {"constinit", "c++20"}, {"typeof", "gnu++17"},
        {"unix", "gnu++17"},    {"linux", "gnu++17"},   {"import", ""},
        {"module", ""},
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

namespace {

// The macros that a compiler defines under -std=gnu++17 and not under -std=c++17, but those
// whose names C++ reserves; the compiler's command line before the options. None when the
// compiler cannot preprocess for that target.
std::optional<std::set<std::string>> gnuOnlyMacros(const std::string& compiler,
                                                   const std::string& options) {
    auto defined = [&](const char* standard) -> std::optional<std::set<std::string>> {
        RunResult listed = runFromShell(
            compiler, "exec \"$0\" " + options + " -std=" + standard + " -dM -E -x c++ /dev/null",
            "");
        if (listed.exitStatus != 0)
            return std::nullopt;
        std::set<std::string> names;
        std::istringstream lines(listed.standardOutput);
        std::string define, name;
        while (lines >> define >> name) {
            std::size_t parameters = name.find('(');
            names.insert(name.substr(0, parameters));
            lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        return names;
    };
    std::optional<std::set<std::string>> gnu = defined("gnu++17");
    std::optional<std::set<std::string>> strict = defined("c++17");
    if (!gnu || !strict)
        return std::nullopt;
    std::set<std::string> only;
    for (const std::string& name : *gnu)
        if (strict->count(name) == 0 && name.compare(0, 2, "__") != 0 &&
            !(name[0] == '_' && name.size() > 1 && name[1] >= 'A' && name[1] <= 'Z'))
            only.insert(name);
    return only;
}

} // namespace

// The list of macros that fsmcheck warns of is the compilers': every such macro of g++ on this
// machine, of g++ for 32-bit x86 and of the cross compilers present, and of clang++ for the
// targets below is in it, and each name in it is one of them.
TEST(Behaviour, TheGnuMacrosWarnedOfAreThoseThatTheCompilersPredefine) {
    std::vector<std::string_view> listed = gnuPredefinedMacros();
    std::set<std::string> inList(listed.begin(), listed.end());
    std::set<std::string> seen;
    auto compare = [&](const std::string& compiler, const std::string& options) {
        std::optional<std::set<std::string>> macros = gnuOnlyMacros(compiler, options);
        if (!macros)
            return false;
        for (const std::string& name : *macros) {
            EXPECT_EQ(inList.count(name), 1u) << compiler << " " << options << " predefines "
                                              << name << " in its GNU dialects only";
            seen.insert(name);
        }
        return true;
    };
    ASSERT_TRUE(compare(GXX_BINARY, ""));
    EXPECT_TRUE(seen.count("unix") && seen.count("linux")) << "g++ on this machine";
    compare(GXX_BINARY, "-m32");
    for (const char* cross : {"aarch64-linux-gnu-g++", "arm-linux-gnueabihf-g++"})
        compare(cross, "");
    if (std::string(CLANGXX_BINARY).empty())
        GTEST_SKIP() << "clang++ not found: the targets other than this machine's not compared";
    for (const char* target : {"x86_64-linux-gnu",
                               "i386-linux-gnu",
                               "i686-w64-mingw32",
                               "x86_64-w64-mingw32",
                               "x86_64-apple-darwin",
                               "x86_64-unknown-freebsd",
                               "i386-unknown-freebsd",
                               "x86_64-unknown-netbsd",
                               "x86_64-unknown-openbsd",
                               "aarch64-linux-gnu",
                               "arm-linux-gnueabihf",
                               "armeb-linux-gnueabi",
                               "thumbv7em-none-eabi",
                               "mips-linux-gnu",
                               "mipsel-linux-gnu",
                               "mips64-linux-gnuabi64",
                               "mips64el-linux-gnuabi64",
                               "sparc-linux-gnu",
                               "sparcv9-linux-gnu",
                               "sparc-sun-solaris2.11",
                               "x86_64-pc-solaris2.11",
                               "powerpc-linux-gnu",
                               "powerpc64le-linux-gnu",

                               "riscv32-unknown-elf",
                               "riscv64-linux-gnu",
                               "m68k-linux-gnu",
                               "s390x-linux-gnu",
                               "hexagon-unknown-linux-musl",
                               "avr-none-elf",
                               "msp430-none-elf",
                               "wasm32-unknown-unknown",
                               "x86_64-pc-windows-msvc",
                               "x86_64-unknown-haiku",
                               "x86_64-pc-cygwin",
                               "i686-pc-cygwin",
                               "x86_64-linux-android",
                               "i386-pc-hurd-gnu",
                               "i686-elf",
                               "arm-none-eabi",
                               "ve-unknown-linux-gnu"})
        EXPECT_TRUE(compare(CLANGXX_BINARY, std::string("--target=") + target)) << target;
    EXPECT_EQ(seen, inList) << "a name in the list that no compiler here predefines";
}
