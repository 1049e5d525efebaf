// Random machines (tests/support/random_machines.h) through fsm2cpp, built with g++ under
// AddressSanitizer and UndefinedBehaviorSanitizer into one program, which runs each machine's
// events on machines made one after another, on two alive at once (their events interleaved),
// and on one that goes on after another was destroyed. Every such machine must record what a
// machine alone does, and no sanitizer may report anything.
//
// FSM2CPP_LIFETIME_MACHINES sets the number of machines (default 40).
#include "support/batch.h"
#include "support/process.h"
#include "support/random_machines.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A context whose actions and FSMError append to a log, so that machines can be compared.
std::string contextHeader(const fsmtest::GeneratedMachine& machine) {
    std::string text = "#pragma once\n#include <string>\nclass " + machine.context +
                       " {\n  public:\n    std::string log_;\n" +
                       "    void FSMError(const char* event, const char* state) " +
                       "{ log_ += std::string(\"!\") + event + \"@\" + state + \" \"; }\n";
    for (const std::string& action : machine.actions)
        text += "    void " + action + "() { log_ += \"" + action + " \"; }\n";
    return text + "};\n";
}

// The machine's scenarios, as a function of the program that returns its number of failures.
std::string machineCheck(const fsmtest::GeneratedMachine& machine) {
    const std::string& name = machine.name;
    std::string steps; // each event on machine m, then the state it leaves m in
    std::string interleaved;
    for (const std::string& event : machine.run) {
        steps += "    m." + event + "(); m.log_ += m.GetState().StateName(); m.log_ += ' ';\n";
        for (const char* m : {"x", "y"})
            interleaved += std::string("        ") + m + "." + event + "(); " + m +
                           ".log_ += " + m + ".GetState().StateName(); " + m + ".log_ += ' ';\n";
    }
    std::string text = "static void run" + name + "(" + name + "& m) {\n" + steps + "}\n";
    text += "static int check" + name + "() {\n    int failures = 0;\n    std::string alone;\n";
    text += "    { " + name + " m; run" + name + "(m); alone = m.log_; }\n";
    text += "    { " + name + " m; run" + name + "(m); failures += expect(\"" + name +
            " after another\", m.log_, alone); }\n";
    text += "    {\n        " + name + " x;\n        " + name + " y;\n" + interleaved +
            "        failures += expect(\"" + name + " first of two\", x.log_, alone);\n" +
            "        failures += expect(\"" + name + " second of two\", y.log_, alone);\n    }\n";
    text += "    {\n        auto* gone = new " + name + ";\n        " + name + " kept;\n";
    if (!machine.run.empty())
        text += "        gone->" + machine.run.front() + "();\n";
    text += "        delete gone;\n        run" + name + "(kept);\n        failures += expect(\"" +
            name + " after one destroyed\", kept.log_, alone);\n    }\n";
    return text + "    return failures;\n}\n";
}

} // namespace

TEST(RandomGeneratedCode, LiveSafelyInAnyNumber) {
    TemporaryDirectory directory;
    const std::string& folder = directory.path();
    std::string includes, checks, calls, sources;
    const std::size_t count = countFromEnvironment("FSM2CPP_LIFETIME_MACHINES", 40);
    for (std::size_t index = 0; index < count; ++index) {
        std::string name = "L" + std::to_string(index);
        fsmtest::GeneratedMachine machine = fsmtest::simulatorMachine(name, 9000 + index);
        writeFile(folder + "/" + machine.context + ".h", contextHeader(machine));
        RunOptions inFolder;
        inFolder.directory = folder;
        RunResult generated = runProgram(fsm2cppPath(), machine.text, inFolder);
        ASSERT_EQ(generated.exitStatus, 0) << machine.text << generated.standardOutput;
        std::string base = "l" + std::to_string(index);
        includes += "#include \"" + base + ".h\"\n";
        checks += machineCheck(machine);
        calls += "    failures += check" + name + "();\n";
        sources += " " + base + ".cpp";
    }
    writeFile(
        folder + "/main.cpp",
        "#include <cstdio>\n#include <string>\n" + includes +
            "static int expect(const char* what, const std::string& got, "
            "const std::string& alone) {\n"
            "    if (got == alone) return 0;\n"
            "    std::printf(\"%s: %s\\n  alone: %s\\n\", what, got.c_str(), alone.c_str());\n"
            "    return 1;\n}\n" +
            checks + "int main() {\n    int failures = 0;\n" + calls +
            "    return failures == 0 ? 0 : 1;\n}\n");
    // Each file on its own, four at a time, then linked.
    std::string flags = "-std=c++17 -O1 -fsanitize=address,undefined -fno-sanitize-recover=all "
                        "-fno-omit-frame-pointer -I.";
    std::string compile = "cd '" + folder + "' && printf '%s\\n' main.cpp" + sources +
                          " | xargs -P 4 -I@ \"$0\" " + flags + " -c @ && \"$0\" " + flags +
                          " *.o -o lifetime";
    RunResult built = runFromShell(GXX_BINARY, compile, "");
    ASSERT_EQ(built.exitStatus, 0) << built.standardError;
    RunResult run = runFromShell(folder + "/lifetime", "ASAN_OPTIONS=detect_leaks=1 \"$0\"", "");
    EXPECT_EQ(run.exitStatus, 0) << run.standardOutput << run.standardError;
    EXPECT_EQ(run.standardError, "");
}
