// fsmsim against the C++ that fsm2cpp generates. Random machines (tests/support/random_machines.h),
// some with actions named like events or like the machine's GetState, go through fsm2cpp; a
// context class records every action, with the state the machine is in when it runs, and every
// FSMError; the generated code of all machines is built with g++ into one program, in parts side
// by side, which sends each machine its random events and prints, for each event, what the
// context received and the state after it. fsmsim's JSON Lines on the same description and
// events, its nested events followed, must say the same, step by step. The "by" of a step is
// checked through the tag action that most transitions carry ("by_P3_7" belongs to P3).
//
// A machine that fsmsim does not run because some event's nested events never end is not run
// with the others: its own program forces the first state of the chain that fsmsim names and
// fires its event, and must die of the endless recursion.
//
// FSM2CPP_SIM_MACHINES sets the number of machines (default 500).
#include "support/batch.h"
#include "support/process.h"
#include "support/random_machines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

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
const char* const harnessHeader = R"harness(#pragma once
#include <cstdio>
#include <string>
#include <vector>

// What the context received during an event: action@state, and FSMError(event,state) for each
// event not handled.
struct Recorder {
    std::vector<std::string> calls;
};
extern Recorder recorder;

inline void recordAction(const char* name, const char* state) {
    recorder.calls.push_back(std::string(name) + "@" + state);
}

inline void recordError(const char* event, const char* state) {
    recorder.calls.push_back(std::string("FSMError(") + event + "," + state + ")");
}

template <typename Machine>
void step(Machine& machine, const char* event, void (Machine::*fire)()) {
    std::string from = machine.GetState().StateName();
    recorder = Recorder();
    (machine.*fire)();
    std::string calls;
    for (std::size_t i = 0; i < recorder.calls.size(); ++i)
        calls += (i > 0 ? ",\"" : "\"") + recorder.calls[i] + "\"";
    std::printf("{\"event\":\"%s\",\"from\":\"%s\",\"to\":\"%s\",\"calls\":[%s]}\n", event,
                from.c_str(), machine.GetState().StateName(), calls.c_str());
}
)harness";

std::string contextHeader(const fsmtest::GeneratedMachine& machine) {
    std::string text = "#pragma once\nclass " + machine.context + " {\n  public:\n" +
                       "    void FSMError(const char* event, const char* state);\n";
    for (const std::string& action : machine.actions)
        text += "    void " + action + "();\n";
    return text + "};\n";
}

// The machine's part of the program: its generated code, the context's members and its run.
std::string machinePart(const fsmtest::GeneratedMachine& machine) {
    const std::string& name = machine.name;
    const std::string& context = machine.context;
    std::string text = "#define _versID versID_" + name + "\n#include \"" + fileBase(name) +
                       ".cpp\"\n#undef _versID\n";
    text += "void " + context + "::FSMError(const char* event, const char* state) " +
            "{ recordError(event, state); }\n";
    for (const std::string& action : machine.actions)
        text += "void " + context + "::" + action + "() { recordAction(\"" + action +
                "\", static_cast<" + name + "*>(this)->GetState().StateName()); }\n";
    text += "void run" + name + "() {\n    std::puts(\"== " + name + "\");\n    " + name +
            " machine;\n    std::printf(\"{\\\"start\\\":\\\"%s\\\"}\\n\", " +
            "machine.GetState().StateName());\n";
    for (const std::string& event : machine.run)
        text += "    step(machine, \"" + event + "\", &" + name + "::" + event + ");\n";
    return text + "}\n";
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

// What fsmsim's step says the context receives, its nested events followed, and the state after
// it; a tag action in a step whose "by" names another state is marked, and so is an error other
// than FSMError.
std::string followStep(const nlohmann::json& step, std::vector<std::string>& calls,
                       std::size_t& nested) {
    std::string event = step.value("event", "?");
    std::string from = step.value("from", "?");
    if (step.contains("error")) {
        if (step.value("error", "?") != "FSMError")
            calls.push_back("(error " + step.value("error", "?") + ")");
        calls.push_back("FSMError(" + event + "," + from + ")");
        return from;
    }
    std::string state = step.value("to", "?");
    std::string by = step.value("by", "?");
    for (const nlohmann::json& action : step.value("actions", nlohmann::json::array())) {
        if (action.is_string()) {
            std::string name = action;
            if (name.rfind("by_", 0) == 0 && name.substr(3, name.rfind('_') - 3) != by)
                calls.push_back("(by " + by + ")");
            calls.push_back(name + "@" + state);
        } else if (action.contains("event")) {
            ++nested;
            state = followStep(action, calls, nested);
        } else if (action.value("member", "") != "GetState") {
            calls.push_back("(action " + action.dump() + ")");
        }
    }
    return state;
}

// fsmsim's line in the C++ side's words; a start line as it is.
std::string observed(const std::string& line, std::size_t& nested) {
    nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    if (record.is_discarded() || !record.is_object() || record.contains("start"))
        return line;
    std::vector<std::string> calls;
    std::string after = followStep(record, calls, nested);
    nlohmann::ordered_json words = {{"event", record.value("event", "?")},
                                    {"from", record.value("from", "?")},
                                    {"to", after},
                                    {"calls", calls}};
    return words.dump();
}

// The start of the chain that fsmsim names when some event's nested events never end: its
// first event and state; empty when fsmsim names none.
std::pair<std::string, std::string> endlessChainStart(const std::string& messages) {
    const std::string said = "error: the nested events never end: ";
    std::size_t at = messages.find(said);
    if (at == std::string::npos)
        return {};
    std::istringstream words(messages.substr(at + said.size()));
    std::string event, in, state;
    words >> event >> in >> state;
    return {event, state};
}

class DifferentialTest : public ::testing::Test {
  protected:
    void SetUp() override {
        generated_ = work_.path() + "/generated";
        mkdir(generated_.c_str(), 0755);
        writeFile(generated_ + "/harness.h", harnessHeader);
    }

    std::string build(const std::vector<fsmtest::GeneratedMachine>& machines) {
        std::size_t parts = std::min(machines.size(), workers() * 2);
        std::string main = "#include \"harness.h\"\nRecorder recorder;\n";
        std::vector<std::string> partTexts(parts, "#include \"harness.h\"\n");
        for (std::size_t i = 0; i < machines.size(); ++i) {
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

        std::vector<std::string> failures(parts + 1);
        inParallel(parts + 1, [&](std::size_t p) {
            std::string source = p == parts ? "main" : "part" + std::to_string(p);
            RunResult compiled =
                compile({"-std=c++17", "-O0", "-w", "-c", generated_ + "/" + source + ".cpp", "-o",
                         generated_ + "/" + source + ".o"});
            if (compiled.exitStatus != 0)
                failures[p] = source + ".cpp:\n" + compiled.standardError.substr(0, 4000);
        });
        for (const std::string& failure : failures)
            if (!failure.empty())
                ADD_FAILURE() << "g++ failed on " << failure;
        std::vector<std::string> link = {"-o", generated_ + "/machines"};
        for (std::size_t p = 0; p < parts; ++p)
            link.push_back(generated_ + "/part" + std::to_string(p) + ".o");
        link.push_back(generated_ + "/main.o");
        RunResult linked = compile(link);
        EXPECT_EQ(linked.exitStatus, 0) << linked.standardError.substr(0, 4000);
        return generated_ + "/machines";
    }

    // One program for the machines whose nested events never end: given a machine's name, it
    // makes the first state of the chain that fsmsim names current and fires the chain's first
    // event. For each machine, what happened if it was not a death by SIGSEGV.
    std::vector<std::string> probeEndless(const std::vector<fsmtest::GeneratedMachine>& machines,
                                          const std::vector<std::size_t>& endless,
                                          const std::vector<RunResult>& simulated) {
        if (endless.empty())
            return {};
        // The probe reaches the machine's private SetState.
        std::string text = "#include \"harness.h\"\nRecorder recorder;\n#define private public\n";
        std::string main = "int main(int, char** argv) {\n    std::string which = argv[1];\n";
        for (std::size_t i : endless) {
            const fsmtest::GeneratedMachine& machine = machines[i];
            auto [event, state] = endlessChainStart(simulated[i].standardError);
            text += machinePart(machine) + "void probe" + machine.name + "() {\n    " +
                    machine.name + " machine;\n    machine.SetState(*" + machine.name + state +
                    "State::instance());\n    machine." + event + "();\n}\n";
            main += "    if (which == \"" + machine.name + "\")\n        probe" + machine.name +
                    "();\n";
        }
        writeFile(generated_ + "/probes.cpp", text + main + "    return 0;\n}\n");
        RunResult compiled = compile(
            {"-std=c++17", "-O0", "-w", generated_ + "/probes.cpp", "-o", generated_ + "/probes"});
        EXPECT_EQ(compiled.exitStatus, 0) << compiled.standardError.substr(0, 4000);
        std::vector<std::string> outcomes(endless.size());
        inParallel(endless.size(), [&](std::size_t e) {
            RunResult probed = runFromShell(
                generated_ + "/probes",
                "ulimit -s 8192; ulimit -t 60; exec \"$0\" " + machines[endless[e]].name, "");
            if (probed.signal != SIGSEGV)
                outcomes[e] = "the probe ended with status " + std::to_string(probed.exitStatus) +
                              ", signal " + std::to_string(probed.signal) + "\n" +
                              simulated[endless[e]].standardError;
        });
        return outcomes;
    }

    RunResult compile(const std::vector<std::string>& arguments) {
        RunOptions options;
        options.arguments = arguments;
        return runProgram(GXX_BINARY, "", options);
    }

    TemporaryDirectory work_;
    std::string generated_;
};

TEST_F(DifferentialTest, FsmsimStepsEveryMachineAsItsGeneratedCodeDoes) {
    std::size_t count = countFromEnvironment("FSM2CPP_SIM_MACHINES", 500);
    std::vector<fsmtest::GeneratedMachine> machines(count);
    std::vector<RunResult> simulated(count);
    std::vector<std::string> problems(count);
    inParallel(count, [&](std::size_t i) {
        machines[i] = fsmtest::simulatorMachine(machineName(i), 1000 + i, true);
        const fsmtest::GeneratedMachine& machine = machines[i];
        writeFile(generated_ + "/" + machine.name + ".fsm", machine.text);
        writeFile(generated_ + "/" + machine.context + ".h", contextHeader(machine));
        RunResult compiled = runProgram(fsm2cppPath(), machine.text);
        if (compiled.exitStatus != 0 || !compiled.standardOutput.empty() ||
            compiled.files.size() != 2) {
            problems[i] = "fsm2cpp: " + compiled.standardOutput + compiled.standardError;
            return;
        }
        for (const auto& [file, contents] : compiled.files)
            writeFile(generated_ + "/" + file, contents);
        // Half the machines get their events as arguments, half on standard input.
        RunOptions options;
        options.arguments = {"--format=json", "--no-warnings",
                             generated_ + "/" + machine.name + ".fsm"};
        std::string input;
        for (const std::string& event : machine.run) {
            if (i % 2 == 0)
                options.arguments.push_back(event);
            else
                input += event + "\n";
        }
        simulated[i] = runProgram(FSMSIM_BINARY, input, options);
    });
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(problems[i], "") << machines[i].text;

    // The machines that fsmsim does not run, for an endless chain, apart.
    std::vector<fsmtest::GeneratedMachine> runnable;
    std::vector<std::size_t> endless;
    for (std::size_t i = 0; i < count; ++i) {
        if (simulated[i].exitStatus == 0) {
            runnable.push_back(machines[i]);
            continue;
        }
        std::pair<std::string, std::string> start = endlessChainStart(simulated[i].standardError);
        EXPECT_NE(start.first, "") << "fsmsim ended with " << simulated[i].exitStatus << ": "
                                   << simulated[i].standardError << machines[i].text;
        EXPECT_EQ(simulated[i].exitStatus, 1);
        EXPECT_EQ(simulated[i].standardOutput, "");
        if (!start.first.empty())
            endless.push_back(i);
    }
    std::string program = build(runnable);
    ASSERT_FALSE(HasFailure());
    RunResult ran = runProgram(program, "");
    ASSERT_EQ(ran.exitStatus, 0) << ran.standardError;
    auto traces = tracesOf(ran.standardOutput);

    std::atomic<std::size_t> steps{0}, errors{0}, bySuperState{0}, nested{0}, members{0};
    inParallel(count, [&](std::size_t i) {
        const fsmtest::GeneratedMachine& machine = machines[i];
        if (simulated[i].exitStatus != 0)
            return;
        std::vector<std::string> expected = traces[machine.name];
        std::vector<std::string> actual = linesOf(simulated[i].standardOutput);
        std::ostringstream problem;
        std::size_t nestedSteps = 0;
        for (std::size_t s = 0;
             problem.str().empty() && s < std::max(expected.size(), actual.size()); ++s) {
            std::string generated = s < expected.size() ? expected[s] : "(no line)";
            std::string simulatedLine =
                s < actual.size() ? observed(actual[s], nestedSteps) : "(no line)";
            if (simulatedLine != generated)
                problem << "line " << s + 1 << " differs:\n  generated code: " << generated
                        << "\n  fsmsim:         " << simulatedLine
                        << "\n  fsmsim's line:  " << (s < actual.size() ? actual[s] : "");
        }
        if (expected.size() != machine.run.size() + 1)
            problem << "the generated code's trace has " << expected.size() << " lines";
        problems[i] = problem.str();
        steps += machine.run.size();
        nested += nestedSteps;
        for (const std::string& line : actual) {
            errors += line.find("\"error\"") != std::string::npos;
            bySuperState += line.find("\"by\":\"P") != std::string::npos;
            members += line.find("{\"member\":") != std::string::npos;
        }
    });
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(problems[i], "")
            << machines[i].name << ", events:" << ::testing::PrintToString(machines[i].run) << "\n"
            << machines[i].text;
    EXPECT_GT(nested.load(), 100u);
    EXPECT_GT(members.load(), 10u);

    // Each machine that fsmsim does not run, put in the first state of its chain, recurses
    // without end on the chain's first event until its stack runs out.
    std::vector<std::string> died = probeEndless(machines, endless, simulated);
    for (std::size_t e = 0; e < endless.size(); ++e)
        EXPECT_EQ(died[e], "") << machines[endless[e]].text;
    if (count >= 100) {
        EXPECT_GT(endless.size(), 5u);
    }
    std::printf("%zu machines, %zu steps compared: %zu FSMError, %zu by a super state, %zu nested "
                "events, %zu steps calling GetState; %zu machines with an endless chain, each "
                "recursing without end in C++\n",
                runnable.size(), steps.load(), errors.load(), bySuperState.load(), nested.load(),
                members.load(), endless.size());
}

} // namespace
