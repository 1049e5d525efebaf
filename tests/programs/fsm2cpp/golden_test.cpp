// Each golden/NAME.fsm beside its expected NAME.h and NAME.cpp, written by hand. The compiler
// runs on NAME.fsm in a fresh directory and must leave exactly those two texts, under the
// names formed from the machine's name.
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct GoldenCase {
    std::string name;
    std::string headerFile; // the file name the compiler must choose
    std::string implementationFile;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const GoldenCase& golden, std::ostream* out) {
    *out << golden.name;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, WritesExactlyTheExpectedFiles) {
    const GoldenCase& golden = GetParam();
    std::string base = std::string(GOLDEN_DIRECTORY) + "/" + golden.name;
    std::string description = readFile(base + ".fsm");

    for (int run = 0; run < 2; ++run) { // the same input gives the same bytes every time
        RunResult result = runProgram(fsm2cppPath(), description);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "");
        std::map<std::string, std::string> expected = {
            {golden.headerFile, readFile(base + ".h")},
            {golden.implementationFile, readFile(base + ".cpp")},
        };
        EXPECT_EQ(result.files, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Descriptions, Golden,
                         ::testing::Values(GoldenCase{"door", "door.h", "door.cpp"},
                                           GoldenCase{"alarm", "alarm.h", "alarm.cpp"},
                                           GoldenCase{"lamp", "lamp.h", "lamp.cpp"},
                                           GoldenCase{"empty", ".h", ".cpp"},
                                           GoldenCase{"worked1", "door.h", "door.cpp"},
                                           GoldenCase{"worked2", "door.h", "door.cpp"}),
                         [](const auto& info) { return info.param.name; });

} // namespace
