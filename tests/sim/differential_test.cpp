// fsmsim against the C++ that fsm2cpp generates. Random machines (tests/sim/machine_generator.h)
// go through fsm2cpp; a context class records every action, with the state the machine is in
// when it runs, and every FSMError; the generated code of all machines is built with g++ into
// one program, in parts side by side, which sends each machine its random events and prints
// the trace in fsmsim's JSON Lines. fsmsim on the same description and events must print the
// same trace, step by step. The "by" of a step is known to the C++ side through the tag
// action that most transitions carry; where a transition has none, it is not compared.
//
// FSM2CPP_SIM_MACHINES sets the number of machines (default 500).
#include "machine_generator.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

// Unset, non-numeric, zero and negative values give 500, since atoi yields 0 for text that does
// not start with a number.
std::size_t machineCount() {
    const char* count = std::getenv("FSM2CPP_SIM_MACHINES");
    return count != nullptr && std::atoi(count) > 0 ? std::size_t(std::atoi(count)) : 500;
}

// hardware_concurrency may return 0 when the number is not known; the floor of two still gives
// inParallel threads to start.
std::size_t workers() {
    return std::max(2u, std::thread::hardware_concurrency());
}

// Runs work(0) to work(count - 1) on a few threads.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    // The atomic increment hands out each index once, whichever thread asks. A thread ends when it
    // draws a number at or beyond count.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    // No more threads start than there are items, and none for a count of 0.
    for (std::size_t t = 0; t < std::min(count, workers()); ++t)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
    // The threads hold references to next and work, so they must end before this function returns.
    // After the joins the caller can read what the work wrote without a lock.
    for (std::thread& thread : threads)
        thread.join();
}

// Pads with zeros to four digits: 7 becomes M0007. The min keeps the unsigned subtraction from
// wrapping for longer numbers, so 12345 becomes M12345.
std::string machineName(std::size_t index) {
    std::string number = std::to_string(index);
    return "M" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number;
}

// The generated files' names: the machine's with its first letter lowered.
std::string fileBase(const std::string& machine) {
    // M0007 becomes m0007. The first character is replaced by a fixed m, which suits only names
    // that start with M, as those from machineName do.
    return "m" + machine.substr(1);
}

// What every part of the program shares: the recorder and the step that prints a trace line.
const char* const harnessHeader = R"(#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct Recorder {
    std::vector<std::string> actions;
    std::vector<std::string> statesSeen;
    int errors = 0;
    std::string errorEvent, errorState;
};
extern Recorder recorder;

inline void recordAction(const char* name, const char* state) {
    recorder.actions.push_back(name);
    recorder.statesSeen.push_back(state);
}

inline void recordError(const char* event, const char* state) {
    ++recorder.errors;
    recorder.errorEvent = event;
    recorder.errorState = state;
}

// The state whose transition ran, from its tag action: by_OWNER_NUMBER.
inline std::string ownerOf(const std::vector<std::string>& actions) {
    for (const std::string& action : actions)
        if (action.rfind("by_", 0) == 0)
            return action.substr(3, action.rfind('_') - 3);
    return "?";
}

template <typename Machine>
void step(Machine& machine, const char* event, void (Machine::*fire)()) {
    std::string from = machine.GetState().StateName();
    recorder = Recorder();
    (machine.*fire)();
    std::string to = machine.GetState().StateName();
    if (recorder.errors > 0) {
        bool clean = recorder.errors == 1 && recorder.errorEvent == event &&
                     recorder.errorState == from && to == from && recorder.actions.empty();
        std::printf("{\"event\":\"%s\",\"from\":\"%s\",\"error\":\"%s\"}\n", event, from.c_str(),
                    clean ? "FSMError" : ("FSMError(" + recorder.errorEvent + ", " +
                                          recorder.errorState + ") then in " + to).c_str());
        return;
    }
    std::string actions;
    for (std::size_t i = 0; i < recorder.actions.size(); ++i) {
        actions += (i > 0 ? ",\"" : "\"") + recorder.actions[i] + "\"";
        if (recorder.statesSeen[i] != to)
            actions += ",\"(ran in " + recorder.statesSeen[i] + ")\"";
    }
    std::printf("{\"event\":\"%s\",\"from\":\"%s\",\"to\":\"%s\",\"by\":\"%s\",\"actions\":[%s]}\n",
                event, from.c_str(), to.c_str(), ownerOf(recorder.actions).c_str(),
                actions.c_str());
}
)";

// Only declares the context's members; machinePart defines them, so the two must agree on names
// and signatures.
std::string contextHeader(const simtest::GeneratedMachine& machine) {
    std::string text = "#pragma once\nclass " + machine.context + " {\n  public:\n" +
                       "    void FSMError(const char* event, const char* state);\n";
    // The list must be free of duplicates, or a member would be declared twice; planRun sees to
    // that by passing it through a set.
    for (const std::string& action : machine.actions)
        text += "    void " + action + "();\n";
    return text + "};\n";
}

// The machine's part of the program: its generated code, the context's members and its run.
std::string machinePart(const simtest::GeneratedMachine& machine) {
    const std::string& name = machine.name;
    const std::string& context = machine.context;
    // A part includes the generated code of several machines in one translation unit. The macro
    // gives _versID a different name for each of them, such as versID_M0007, and is undefined
    // again before the next.
    std::string text = "#define _versID versID_" + name + "\n#include \"" + fileBase(name) +
                       ".cpp\"\n#undef _versID\n";
    text += "void " + context + "::FSMError(const char* event, const char* state) " +
            "{ recordError(event, state); }\n";
    // The action asks the machine for its state while it runs, so that step can compare it with
    // the state after the event. The static_cast down from the context works only because the
    // machine's class derives from it.
    for (const std::string& action : machine.actions)
        text += "void " + context + "::" + action + "() { recordAction(\"" + action +
                "\", static_cast<" + name + "*>(this)->GetState().StateName()); }\n";
    // The "== " line is what tracesOf splits the output on. After it come one start line and one
    // line for each event.
    text += "void run" + name + "() {\n    std::puts(\"== " + name + "\");\n    " + name +
            " machine;\n    std::printf(\"{\\\"start\\\":\\\"%s\\\"}\\n\", " +
            "machine.GetState().StateName());\n";
    // The event's name is used twice: as the text to print and as the member function to call.
    for (const std::string& event : machine.run)
        text += "    step(machine, \"" + event + "\", &" + name + "::" + event + ");\n";
    return text + "}\n";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The C++ program's output, one trace per machine.
std::map<std::string, std::vector<std::string>> tracesOf(const std::string& output) {
    // The traces are keyed by machine name, so their order in the output does not matter to the
    // comparison.
    std::map<std::string, std::vector<std::string>> traces;
    // Points into the map. It stays valid while further machines are added, because inserting into
    // a std::map does not move its elements.
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : linesOf(output)) {
        if (line.rfind("== ", 0) == 0)
            current = &traces[line.substr(3)];
        else if (current != nullptr)
            current->push_back(line);
    }
    return traces;
}

// fsmsim's line with its "by" left out where the C++ side could not tell it.
std::string comparable(std::string simulated, const std::string& generated) {
    // With "by":"?" on the generated side, a simulated "by":"S3" becomes "by":"?" too, and the
    // rest of the line is still compared in full.
    const std::string unknownBy = "\"by\":\"?\"";
    if (generated.find(unknownBy) == std::string::npos)
        return simulated;
    std::size_t by = simulated.find("\"by\":\"");
    // A line that reports an error has no "by" to replace, and comes back as it is.
    if (by == std::string::npos)
        return simulated;
    // The 6 is the length of "by":" with its quotes, so the search starts at the value and finds
    // its closing quote. For S3 that quote is 8 characters after by, and 9 characters are
    // replaced.
    std::size_t end = simulated.find('"', by + 6);
    return simulated.replace(by, end + 1 - by, unknownBy);
}

// Keeps sources, objects and the linked program together in one subdirectory of a temporary
// directory, so that the quoted includes between them resolve without include paths.
class DifferentialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        generated_ = work_.path() + "/generated";
        mkdir(generated_.c_str(), 0755);
        writeFile(generated_ + "/harness.h", harnessHeader);
    }

    // Returns the program's path even when a step failed. Failures are reported without stopping
    // the test, so the caller must check HasFailure before running the result.
    std::string build(const std::vector<simtest::GeneratedMachine>& machines) {
        // Twice as many parts as workers evens out the load, with at most one part per machine.
        // With 8 workers, 500 machines go into 16 parts of 31 or 32 each.
        std::size_t parts = std::min(machines.size(), workers() * 2);
        std::string main = "#include \"harness.h\"\nRecorder recorder;\n";
        std::vector<std::string> partTexts(parts, "#include \"harness.h\"\n");
        for (std::size_t i = 0; i < machines.size(); ++i) {
            // Machines are dealt out in turn, so part sizes differ by at most one machine.
            // main.cpp needs the declarations because the run functions are defined in the parts.
            partTexts[i % parts] += machinePart(machines[i]);
            main += "void run" + machines[i].name + "();\n";
        }
        main += "int main() {\n";
        for (const auto& machine : machines)
            main += "    run" + machine.name + "();\n";
        main += "}\n";
        writeFile(generated_ + "/main.cpp", main);
        for (std::size_t p = 0; p < parts; ++p)
            writeFile(generated_ + "/part" + std::to_string(p) + ".cpp", partTexts[p]);

        // One slot for each part and a last one for main.cpp. Each task writes only its own slot,
        // so no lock is needed, and the failures are reported after the threads have ended.
        std::vector<std::string> failures(parts + 1);
        inParallel(parts + 1, [&](std::size_t p) {
            std::string source = p == parts ? "main" : "part" + std::to_string(p);
            // Nothing is optimized and warnings are silenced, as only the program's behavior is
            // judged here.
            RunResult compiled =
                compile({"-std=c++17", "-O0", "-w", "-c", generated_ + "/" + source + ".cpp", "-o",
                         generated_ + "/" + source + ".o"});
            if (compiled.exitStatus != 0)
                failures[p] = source + ".cpp:\n" + compiled.standardError.substr(0, 4000);
        });
        for (const std::string& failure : failures)
            if (!failure.empty())
                ADD_FAILURE() << "g++ failed on " << failure;
        // Linking is tried even after a failed compilation; the missing object then adds a link
        // failure to the one already reported.
        std::vector<std::string> link = {"-o", generated_ + "/machines"};
        for (std::size_t p = 0; p < parts; ++p)
            link.push_back(generated_ + "/part" + std::to_string(p) + ".o");
        link.push_back(generated_ + "/main.o");
        RunResult linked = compile(link);
        EXPECT_EQ(linked.exitStatus, 0) << linked.standardError.substr(0, 4000);
        return generated_ + "/machines";
    }

    RunResult compile(const std::vector<std::string>& arguments) {
        RunOptions options;
        options.arguments = arguments;
        return runProgram(GXX_BINARY, "", options);
    }

    TemporaryDirectory work_;
    std::string generated_;
};

// Works in three stages: describe and translate the machines in parallel, build and run one
// program for them, then run fsmsim on each and compare. Worker threads only fill their slot of
// problems, and the assertions on it follow on the main thread.
TEST_F(DifferentialTest, FsmsimStepsEveryMachineAsItsGeneratedCodeDoes) {
    std::size_t count = machineCount();
    std::vector<simtest::GeneratedMachine> machines(count);
    std::vector<std::string> problems(count);
    inParallel(count, [&](std::size_t i) {
        // The seed depends on the index alone, so machine 7 has seed 1007 whatever
        // FSM2CPP_SIM_MACHINES says, and a failing machine can be made again.
        machines[i] = simtest::generateMachine(machineName(i), 1000 + i);
        const simtest::GeneratedMachine& machine = machines[i];
        writeFile(generated_ + "/" + machine.name + ".fsm", machine.text);
        writeFile(generated_ + "/" + machine.context + ".h", contextHeader(machine));
        // A good run of fsm2cpp exits with 0, prints nothing on standard output and leaves exactly
        // two files.
        RunResult compiled = runProgram(fsm2cppPath(), machine.text);
        std::string base = fileBase(machine.name);
        if (compiled.exitStatus != 0 || !compiled.standardOutput.empty() ||
            compiled.files.size() != 2) {
            problems[i] = "fsm2cpp: " + compiled.standardOutput + compiled.standardError;
            return;
        }
        // The files go next to harness.h and the context headers, where machinePart's include
        // looks for them.
        for (const auto& [file, contents] : compiled.files)
            writeFile(generated_ + "/" + file, contents);
    });
    // Stops before the build, since one missing or broken machine would fail its whole part.
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(problems[i], "") << machines[i].text;

    std::string program = build(machines);
    ASSERT_FALSE(HasFailure());
    RunResult ran = runProgram(program, "");
    ASSERT_EQ(ran.exitStatus, 0) << ran.standardError;
    auto traces = tracesOf(ran.standardOutput);

    // Shared by the worker threads, hence atomic. They feed only the summary at the end and decide
    // nothing.
    std::atomic<std::size_t> steps{0}, errors{0}, bySuperState{0};
    inParallel(count, [&](std::size_t i) {
        const simtest::GeneratedMachine& machine = machines[i];
        // Half the machines get their events as arguments, half on standard input.
        RunOptions options;
        options.arguments = {"--format=json", generated_ + "/" + machine.name + ".fsm"};
        std::string input;
        for (const std::string& event : machine.run) {
            if (i % 2 == 0)
                options.arguments.push_back(event);
            else
                input += event + "\n";
        }
        RunResult simulated = runProgram(FSMSIM_BINARY, input, options);
        std::vector<std::string> expected = traces[machine.name];
        std::vector<std::string> actual = linesOf(simulated.standardOutput);
        std::ostringstream problem;
        if (simulated.exitStatus != 0)
            problem << "fsmsim ended with " << simulated.exitStatus << ": "
                    << simulated.standardError;
        // Runs to the end of the longer trace, so a line missing on either side shows up as "(no
        // line)". It stops at the first problem, because after one wrong step the following lines
        // may differ merely as a result.
        for (std::size_t s = 0;
             problem.str().empty() && s < std::max(expected.size(), actual.size()); ++s) {
            std::string generated = s < expected.size() ? expected[s] : "(no line)";
            std::string simulatedLine = s < actual.size() ? actual[s] : "(no line)";
            if (comparable(simulatedLine, generated) != generated)
                problem << "line " << s + 1 << " differs:\n  generated code: " << generated
                        << "\n  fsmsim:         " << simulatedLine;
        }
        // One start line plus one line per event: 30 events need 31 lines. This also catches a
        // trace cut short on both sides alike, which the loop above would accept.
        if (expected.size() != machine.run.size() + 1)
            problem << "the generated code's trace has " << expected.size() << " lines";
        problems[i] = problem.str();
        steps += machine.run.size();
        for (const std::string& line : expected) {
            // The comparison adds 0 or 1 for each line.
            errors += line.find("\"error\"") != std::string::npos;
            // Relies on the generator's names, where P begins a super state's name. Steps without
            // a tag show "?" and are not counted, nor are those of fsmsim's own output.
            bySuperState += line.find("\"by\":\"P") != std::string::npos;
        }
    });
    // Prints the events and the description, which together are enough to replay the machine by
    // hand.
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(problems[i], "")
            << machines[i].name << ", events:" << ::testing::PrintToString(machines[i].run) << "\n"
            << machines[i].text;
    std::printf("%zu machines, %zu steps compared: %zu FSMError, %zu by a super state\n", count,
                steps.load(), errors.load(), bySuperState.load());
}

} // namespace
