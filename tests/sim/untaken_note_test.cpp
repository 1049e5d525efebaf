// The notes of --cover, --paths and --emit-test on the pairs that no path takes, run as a
// process: a state never current is one that no events lead to; a state current only while
// nested events run is said to be that, and its pairs that run nested are said to run so.
#include "support/process.h"

#include <gtest/gtest.h>

namespace {

// go makes B current, and its action hop is B's event, nested, which moves on to C: the machine
// is never in B when an event arrives. U is never current at all.
const char* const nestedOnly = "FSMName N\nContext C\nHeader c.h\nInitial A\n{\n"
                               "  A { go B { hop } }\n"
                               "  B {\n"
                               "    hop C { }\n"
                               "    stay B { }\n"
                               "  }\n"
                               "  C back A { }\n"
                               "  U back A { }\n"
                               "}\n";

TEST(UntakenNotes, SayWhetherAStateIsNeverCurrentOrCurrentOnlyInsideNestedEvents) {
    const std::string notes =
        "t.fsm:7:3: note: 'hop' in 'B' runs only nested, in the actions of another event: 'B' "
        "is current only while nested events run, never when an event arrives\n"
        "t.fsm:7:3: note: 'stay' in 'B' cannot be taken: 'B' is current only while nested "
        "events run, never when an event arrives\n"
        "t.fsm:12:3: note: 'back' in 'U' cannot be taken: no events lead from the start to "
        "'U'\n";
    for (const char* mode : {"--cover", "--paths", "--paths=all", "--emit-test=plain"}) {
        TemporaryDirectory directory;
        writeFile(directory.path() + "/t.fsm", nestedOnly);
        RunOptions options;
        options.arguments = {"--no-warnings", mode, "t.fsm"};
        options.directory = directory.path();
        RunResult result = runProgram(FSMSIM_BINARY, "", options);
        EXPECT_EQ(result.standardError, notes) << mode;
        EXPECT_EQ(result.exitStatus, 0) << mode;
    }
}

} // namespace
