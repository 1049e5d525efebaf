// The tests that fsmsim --emit-test writes, built and run against the generated code of random
// machines (tests/support/random_machines.h) with the stand-in context of --stub-context: they
// compile with g++ and clang++ under -Wall -Wextra without a warning from the test files, and
// pass. Then a mutation test: for every transition that runs for a reachable state, the
// generated .cpp with that transition's next state changed, or one of its actions left out, must
// make a generated test fail. Each machine's mutants are in one mutated .cpp, where each
// transition member runs its original or a mutated body by a number read at the start, and one
// program runs the plain tests of all machines for every mutant in turn.
//
// FSM2CPP_PATH_MACHINES sets the number of machines: 60 by default, to keep the suite's time
// modest; FSM2CPP_PATH_MACHINES=300 and more for the full run.
#include "support/batch.h"
#include "support/process.h"
#include "support/random_machines.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace {

std::string machineName(std::size_t index) {
    std::string number = std::to_string(index);
    return "P" + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number;
}

std::string fileBase(const std::string& machine) {
    return "p" + machine.substr(1);
}

// One transition member of a generated .cpp: "void PState::event(P& c) {" and its lines.
struct Member {
    std::size_t head = 0; // the line of its head
    std::string owner;    // the state whose block holds the transition
    std::string event;
    std::vector<std::size_t> actionLines;
    std::size_t setStateLine = 0;
};

// The mutated .cpp: every transition listed in runs gets, before its own body, one mutated body
// for its next state and one for each action left out, each chosen by its mutant number.
std::string mutated(const std::string& cpp, const std::string& fsm,
                    const std::vector<std::string>& concrete,
                    const std::set<std::pair<std::string, std::string>>& runs,
                    std::size_t& mutants) {
    std::vector<std::string> lines = linesOf(cpp);
    std::regex head("^void " + fsm + "(\\w+)State::(\\w+)\\(" + fsm + "& c\\) \\{$");
    std::regex setState("^\tSetState\\( c, \\*" + fsm + "(\\w+)State::instance\\(\\) \\);$");
    std::string out = "extern int fsm2cppMutant;\n";
    mutants = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        out += lines[i] + "\n";
        if (!std::regex_match(lines[i], match, head) || runs.count({match[1], match[2]}) == 0)
            continue;
        std::vector<std::string> body;
        for (std::size_t j = i + 1; j < lines.size() && lines[j] != "}"; ++j)
            body.push_back(lines[j]);
        auto variant = [&](std::size_t changed, const std::string& replacement) {
            out += "\tif (fsm2cppMutant == " + std::to_string(++mutants) + ") {\n";
            for (std::size_t b = 0; b < body.size(); ++b)
                out += b == changed ? replacement : body[b] + "\n";
            out += "\t\treturn;\n\t}\n";
        };
        for (std::size_t b = 0; b < body.size(); ++b) {
            std::smatch target;
            if (std::regex_match(body[b], target, setState)) {
                std::string other = concrete[0] == target[1].str() ? concrete[1] : concrete[0];
                variant(b, "\tSetState( c, *" + fsm + other + "State::instance() );\n");
            } else if (body[b].rfind("\tAction", 0) == 0) {
                variant(b, "");
            }
        }
    }
    return out;
}

class PathBuildTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = work_.path();
        stubs_ = dir_ + "/stubs";
    }

    RunResult run(const std::string& program, const std::vector<std::string>& arguments) {
        RunOptions options;
        options.arguments = arguments;
        return runProgram(program, "", options);
    }

    // Compiles each source to an object; the compiler's messages, if any, for each.
    std::vector<std::string> compileAll(const std::string& compiler,
                                        const std::vector<std::string>& sources,
                                        const std::vector<std::string>& flags) {
        std::vector<std::string> messages(sources.size());
        inParallel(sources.size(), [&](std::size_t s) {
            std::vector<std::string> arguments = {"-std=c++17", "-O0", "-I" + dir_, "-I" + stubs_,
                                                  GTEST_INCLUDE_FLAG};
            arguments.insert(arguments.end(), flags.begin(), flags.end());
            arguments.insert(arguments.end(), {"-c", sources[s], "-o", sources[s] + ".o"});
            RunResult compiled = run(compiler, arguments);
            messages[s] = compiled.standardError.substr(0, 4000);
            if (compiled.exitStatus != 0)
                messages[s] += "(failed)";
        });
        return messages;
    }

    std::string dir_;
    std::string stubs_;
    TemporaryDirectory work_;
};

TEST_F(PathBuildTest, GeneratedTestsCompileWithoutWarningsPassAndCatchEveryMutant) {
    std::size_t count = countFromEnvironment("FSM2CPP_PATH_MACHINES", 60);
    std::vector<fsmtest::GeneratedMachine> machines(count);
    std::vector<std::string> problems(count);
    std::vector<std::size_t> pathCounts(count);
    std::vector<std::string> mutatedCpp(count);
    std::vector<std::size_t> mutants(count);
    inParallel(count, [&](std::size_t i) {
        machines[i] = fsmtest::simulatorMachine(machineName(i), 9000 + i);
        const fsmtest::GeneratedMachine& machine = machines[i];
        std::string fsm = dir_ + "/" + machine.name + ".fsm";
        writeFile(fsm, machine.text);
        RunResult code = runProgram(fsm2cppPath(), machine.text);
        if (code.exitStatus != 0 || code.files.size() != 2) {
            problems[i] = "fsm2cpp: " + code.standardError;
            return;
        }
        for (const auto& [file, contents] : code.files)
            writeFile(dir_ + "/" + file, contents);
        RunResult gtest = run(
            FSMSIM_BINARY, {"--no-warnings", "--emit-test=gtest", "--stub-context=" + stubs_, fsm});
        RunResult plain = run(
            FSMSIM_BINARY, {"--no-warnings", "--emit-test=plain", "--stub-context", stubs_, fsm});
        RunResult paths = run(FSMSIM_BINARY, {"--no-warnings", "--paths", fsm});
        if (gtest.exitStatus != 0 || plain.exitStatus != 0 || paths.exitStatus != 0) {
            problems[i] = "fsmsim: " + gtest.standardError + plain.standardError;
            return;
        }
        writeFile(dir_ + "/" + machine.name + "_test.cpp", gtest.standardOutput);
        writeFile(dir_ + "/" + machine.name + "_plain.cpp", plain.standardOutput);
        pathCounts[i] = linesOf(paths.standardOutput).size();

        // The transitions that run for a reachable state, by the table's cells of the start
        // state and of every state the paths reach: the paths take every reachable pair.
        RunResult table = run(FSMSIM_BINARY, {"--no-warnings", "--table", "--format=json", fsm});
        nlohmann::json cells = nlohmann::json::parse(table.standardOutput);
        std::set<std::string> reached = {cells["start"].get<std::string>()};
        for (const std::string& line : linesOf(paths.standardOutput)) {
            nlohmann::json path = nlohmann::json::parse(line); // kept while its states are read
            for (const auto& state : path["states"])
                reached.insert(state.get<std::string>());
        }
        std::vector<std::string> concrete;
        std::set<std::pair<std::string, std::string>> runs;
        for (const auto& row : cells["rows"]) {
            std::string state = row["state"];
            concrete.push_back(state);
            if (reached.count(state) > 0)
                for (const auto& cell : row["cells"])
                    if (cell.contains("by"))
                        runs.insert(
                            {cell["by"].get<std::string>(), cell["event"].get<std::string>()});
        }
        mutatedCpp[i] = mutated(code.files[fileBase(machine.name) + ".cpp"], machine.name, concrete,
                                runs, mutants[i]);
    });
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(problems[i], "") << machines[i].text;

    // The generated code in parts built without warnings; the tests in parts built with them.
    std::size_t parts = std::min(count, workers() * 2);
    std::vector<std::string> codeParts(parts), testParts(parts), mutantParts(parts);
    std::string mutantMain = "#include <cstdio>\nint fsm2cppMutant = 0;\n";
    std::string mutantRuns;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = machines[i].name;
        std::size_t p = i % parts;
        codeParts[p] += "#define _versID versID_" + name + "\n#include \"" + fileBase(name) +
                        ".cpp\"\n#undef _versID\n";
        testParts[p] += "#include \"" + name + "_test.cpp\"\n";
        writeFile(dir_ + "/" + name + "_mutated.cpp", mutatedCpp[i]);
        mutantParts[p] += "#define _versID versID_" + name + "\n#include \"" + name +
                          "_mutated.cpp\"\n#undef _versID\n#define main main" + name +
                          "\n#include \"" + name + "_plain.cpp\"\n#undef main\n";
        mutantMain += "int main" + name + "();\n";
        mutantRuns += "    survivors += check(\"" + name + "\", main" + name + ", " +
                      std::to_string(mutants[i]) + ");\n";
    }
    mutantMain += R"(
// Mutant 0, the generated code itself, passes; every other one fails.
static int check(const char* name, int (*test)(), int mutants) {
    int survivors = 0;
    for (fsm2cppMutant = 0; fsm2cppMutant <= mutants; ++fsm2cppMutant) {
        int status = test();
        if ((status == 0) != (fsm2cppMutant == 0)) {
            std::printf("%s: mutant %d %s\n", name, fsm2cppMutant,
                        fsm2cppMutant == 0 ? "(the generated code) fails" : "survives");
            ++survivors;
        }
    }
    return survivors;
}
int main() {
    std::fclose(stderr); // the tests' report of each failing mutant
    int survivors = 0;
)" + mutantRuns + "    std::printf(\"%d\\n\", survivors);\n    return 0;\n}\n";
    std::vector<std::string> codeSources, testSources, mutantSources;
    for (std::size_t p = 0; p < parts; ++p) {
        codeSources.push_back(dir_ + "/code" + std::to_string(p) + ".cpp");
        testSources.push_back(dir_ + "/tests" + std::to_string(p) + ".cpp");
        mutantSources.push_back(dir_ + "/mutants" + std::to_string(p) + ".cpp");
        writeFile(codeSources.back(), codeParts[p]);
        writeFile(testSources.back(), testParts[p]);
        writeFile(mutantSources.back(), mutantParts[p]);
    }
    mutantSources.push_back(dir_ + "/mutant_main.cpp");
    writeFile(mutantSources.back(), mutantMain);

    std::size_t totalPaths = 0, totalMutants = 0;
    for (std::size_t i = 0; i < count; ++i) {
        totalPaths += pathCounts[i];
        totalMutants += mutants[i];
    }
    for (const std::string& compiler : {std::string(GXX_BINARY), std::string(CLANGXX_BINARY)}) {
        if (compiler.empty())
            continue;
        for (const std::string& message : compileAll(compiler, codeSources, {"-w"}))
            ASSERT_EQ(message, "") << compiler;
        std::vector<std::string> messages = compileAll(compiler, testSources, {"-Wall", "-Wextra"});
        for (std::size_t p = 0; p < parts; ++p)
            EXPECT_EQ(messages[p], "") << compiler << " on " << testSources[p];
        std::vector<std::string> link = {"-o", dir_ + "/tests"};
        for (std::size_t p = 0; p < parts; ++p)
            link.insert(link.end(), {codeSources[p] + ".o", testSources[p] + ".o"});
        link.insert(link.end(), {GTEST_MAIN_LIBRARY, GTEST_LIBRARY, "-pthread"});
        RunResult linked = run(compiler, link);
        ASSERT_EQ(linked.exitStatus, 0) << linked.standardError.substr(0, 4000);
        RunResult tests = run(dir_ + "/tests", {});
        EXPECT_EQ(tests.exitStatus, 0) << tests.standardOutput.substr(0, 8000);
        EXPECT_NE(
            tests.standardOutput.find("[  PASSED  ] " + std::to_string(totalPaths) + " tests."),
            std::string::npos)
            << tests.standardOutput.substr(0, 4000);
    }

    for (const std::string& message : compileAll(GXX_BINARY, mutantSources, {"-w"}))
        ASSERT_EQ(message, "");
    std::vector<std::string> link = {"-o", dir_ + "/mutants"};
    for (const std::string& source : mutantSources)
        link.push_back(source + ".o");
    RunResult linked = run(GXX_BINARY, link);
    ASSERT_EQ(linked.exitStatus, 0) << linked.standardError.substr(0, 4000);
    RunResult ran = run(dir_ + "/mutants", {});
    EXPECT_EQ(ran.exitStatus, 0);
    EXPECT_EQ(ran.standardOutput, "0\n");
    std::printf("%zu machines, %zu generated tests, %zu mutants, all caught\n", count, totalPaths,
                totalMutants);
}

} // namespace
