// The random machines hold what their users test: each option shows in the machines it shapes,
// and a seed always gives the same machine.
#include "support/random_machines.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using fsmtest::GeneratedMachine;

// One machine need not hold every feature, so the counts are summed over 500 seeds and the lower
// bounds apply to the sums.
TEST(RandomMachines, SimulatorMachinesHoldEveryFeatureItsTestsCover) {
    GeneratedMachine total;
    for (std::uint64_t seed = 1000; seed < 1500; ++seed) {
        GeneratedMachine machine = fsmtest::simulatorMachine("M", seed, true);
        // Depth is kept as a maximum, not a sum, so the exact check after the loop fails both when
        // no seed reaches 4 and when one goes deeper.
        total.deepest = std::max(total.deepest, machine.deepest);
        total.superOnlyEvents += machine.superOnlyEvents;
        total.lonelySuperStates += machine.lonelySuperStates;
        total.eventActions += machine.eventActions;
        total.getStateActions += machine.getStateActions;
        total.reopenedBlocks += machine.reopenedBlocks;
        total.selfLoops += machine.selfLoops;
        total.superTargets += machine.superTargets;
        EXPECT_FALSE(machine.run.empty()) << machine.text;
    }
    EXPECT_EQ(total.deepest, 4);
    EXPECT_GT(total.superOnlyEvents, 100u);
    EXPECT_GT(total.lonelySuperStates, 100u);
    EXPECT_GT(total.eventActions, 100u);
    EXPECT_GT(total.getStateActions, 20u);
    EXPECT_GT(total.reopenedBlocks, 100u);
    EXPECT_GT(total.selfLoops, 100u);
    // A zero total means that no seed in the range produced a super state as a target.
    EXPECT_EQ(total.superTargets, 0u); // the generated code takes no super state as a target
}

TEST(RandomMachines, PictureOptionsGiveDeepFramesAwkwardNamesAndSuperTargets) {
    fsmtest::MachineOptions options;
    options.states = 40;
    options.deepest = 7;
    // With superTargets on, this test expects the targets that the simulator machines must not
    // have.
    options.superPercent = 40;
    options.superTargets = true;
    options.awkwardNames = true;
    options.drawsLine = true;
    GeneratedMachine total;
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        GeneratedMachine machine = fsmtest::generateMachine("M", seed, options);
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // for a text with this prefix and npos otherwise. A mismatch ends the test at that seed.
        ASSERT_EQ(machine.text.rfind("// draws: ", 0), 0u);
        total.deepest = std::max(total.deepest, machine.deepest);
        total.awkwardNames += machine.awkwardNames;
        total.superTargets += machine.superTargets;
        total.selfLoops += machine.selfLoops;
    }
    // This equals options.deepest: the limit must be reached by some seed and passed by none.
    EXPECT_EQ(total.deepest, 7);
    EXPECT_GT(total.awkwardNames, 20u);
    EXPECT_GT(total.superTargets, 20u);
    EXPECT_GT(total.selfLoops, 20u);
}

TEST(RandomMachines, TheSameSeedGivesTheSameText) {
    for (fsmtest::Layout layout :
         {fsmtest::Layout::TIDY, fsmtest::Layout::SCRAMBLED, fsmtest::Layout::HOSTILE}) {
        // Two separate calls are compared, so state left over from the first would show as a
        // difference.
        EXPECT_EQ(fsmtest::formatterDescription(7, layout),
                  fsmtest::formatterDescription(7, layout));
        // Without this check, a generator that ignored its seed would pass.
        EXPECT_NE(fsmtest::formatterDescription(7, layout),
                  fsmtest::formatterDescription(8, layout));
    }
    EXPECT_EQ(fsmtest::simulatorMachine("M", 3).text, fsmtest::simulatorMachine("M", 3).text);
}

} // namespace
