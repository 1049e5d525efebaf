// --cover's sequences on random machines, judged through the simulator: every pair of a
// reachable state and an event it handles is taken; each sequence reaches its first new pair by
// a shortest path and takes a new pair with every event after it; the pairs left out are those
// of the states that cannot be reached.
#include "check/runnable.h"
#include "sim/simulator.h"
#include "support/random_machines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

using namespace fsm2cpp;

namespace {

using Pair = std::pair<std::string, std::string>; // a state and an event

struct Reachable {
    std::map<std::string, std::size_t> distance; // from the start, in events
    std::set<Pair> pairs;
};

// A breadth-first search through the simulator, independent of the cover's own.
Reachable explore(const StateModel& model) {
    Reachable reachable;
    Simulator simulator(model);
    std::deque<std::string> queue = {std::string(simulator.startState())};
    reachable.distance[queue.front()] = 0;
    while (!queue.empty()) {
        std::string state = queue.front();
        queue.pop_front();
        simulator.force(state);
        for (const EventStatus& event : simulator.events()) {
            if (!event.handled)
                continue;
            reachable.pairs.insert({state, std::string(event.name)});
            Simulator probe = simulator;
            std::string target(probe.fire(event.name).to);
            if (reachable.distance.emplace(target, reachable.distance[state] + 1).second)
                queue.push_back(target);
        }
    }
    return reachable;
}

std::set<Pair> pairsOfUnreachableStates(const StateModel& model, const Reachable& reachable) {
    std::set<Pair> pairs;
    Simulator simulator(model);
    for (std::string_view state : simulator.concreteStates()) {
        if (reachable.distance.count(std::string(state)) > 0)
            continue;
        simulator.force(state);
        for (const EventStatus& event : simulator.events())
            if (event.handled)
                pairs.insert({std::string(state), std::string(event.name)});
    }
    return pairs;
}

void expectCovers(const std::string& description) {
    Analysis analysis = analyze(description);
    ASSERT_TRUE(checkRun(analysis).runnable) << description;
    const StateModel& model = *analysis.model;
    Coverage coverage = coverTransitions(model);
    Reachable reachable = explore(model);

    std::set<Pair> taken;
    Simulator simulator(model);
    for (const auto& sequence : coverage.sequences) {
        simulator.reset();
        bool reachedNew = false;
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            Step step = simulator.fire(sequence[i]);
            ASSERT_TRUE(step.handled) << "event " << i << " of a sequence\n" << description;
            bool isNew = taken.insert({std::string(step.from), std::string(step.event)}).second;
            if (!reachedNew) {
                if (isNew) {
                    EXPECT_EQ(i, reachable.distance[std::string(step.from)])
                        << "not a shortest path to the first new pair\n"
                        << description;
                }
                reachedNew = isNew;
            } else {
                EXPECT_TRUE(isNew) << "a sequence goes on without taking a new pair\n"
                                   << description;
            }
        }
        EXPECT_TRUE(reachedNew) << "a sequence takes no new pair\n" << description;
    }
    EXPECT_EQ(taken, reachable.pairs) << description;
    EXPECT_EQ(coverage.pairs, reachable.pairs.size());

    std::set<Pair> untaken;
    for (const UntakenPair& pair : coverage.untaken)
        untaken.insert({std::string(pair.state), std::string(pair.event)});
    EXPECT_EQ(untaken.size(), coverage.untaken.size());
    EXPECT_EQ(untaken, pairsOfUnreachableStates(model, reachable)) << description;
}

// Among them machines whose actions fire events, where a pair leads to the state after its
// nested events; those whose nested events never end are not run, and have no cover.
TEST(Cover, RandomMachines) {
    std::size_t firingEvents = 0;
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
        std::string description = fsmtest::simulatorMachine("M", seed, true).text;
        RunCheck check = checkRun(analyze(description));
        if (!check.runnable)
            continue;
        firingEvents += std::any_of(
            check.findings.findings.begin(), check.findings.findings.end(),
            [](const Finding& finding) { return finding.codeName == "action-calls-event"; });
        expectCovers(description);
    }
    EXPECT_GT(firingEvents, 20u);
}

TEST(Cover, MachinesWithoutPairsOrWithTheStartAlone) {
    expectCovers("FSMName M Context C Header c.h { A * }");
    expectCovers("FSMName M Context C Header c.h { A go A { } }");
    expectCovers("FSMName M Context C Header c.h Initial B { A go B { } B * }");
}

// A long chain whose every state also leads back to the start: the cover is necessarily long,
// and each state's way back is taken once.
TEST(Cover, AChainWithWaysBack) {
    std::string description = "FSMName M Context C Header c.h Initial S0 {\n";
    for (int i = 0; i < 200; ++i)
        description += "  S" + std::to_string(i) + " { next S" + std::to_string(i + 1) +
                       " { } back S0 { } }\n";
    description += "  S200 *\n}\n";
    expectCovers(description);
}

} // namespace

namespace {

// A model that checkRun refuses for an endless chain: the simulator does not recurse, it
// refuses the event in the state where it would never end, and runs the rest.
TEST(Simulator, AnEventWhoseNestedEventsNeverEndIsNotRun) {
    Analysis analysis = analyze("FSMName M Context C Header c.h { A { e A e  go B { } } B e A x }");
    ASSERT_FALSE(checkRun(analysis).runnable);
    Simulator simulator(*analysis.model);
    Step step = simulator.fire("e");
    EXPECT_TRUE(step.runaway);
    EXPECT_FALSE(step.handled);
    EXPECT_EQ(simulator.currentState(), "A");
    std::string text;
    appendStepText(text, step);
    EXPECT_EQ(text, "e: A: not run, its nested events do not end\n");
    EXPECT_FALSE(simulator.fire("go").runaway);
    step = simulator.fire("e");
    EXPECT_FALSE(step.runaway);
    EXPECT_EQ(step.to, "A");
}

} // namespace
