// --paths and --table on random machines, judged through a search of their own over the
// simulator: the covering paths take every pair of a reachable state and an event it handles and
// nothing else, each step as a fresh simulator steps it; no path only repeats others; the paths
// come shortest first; the FSMError paths are one for each event a reachable state does not
// handle; every cell of the table is what the simulator does in that state on that event.
#include "check/runnable.h"
#include "sim/paths.h"
#include "sim/simulator.h"
#include "sim/table.h"
#include "support/random_machines.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

using namespace fsm2cpp;

namespace {

using Pair = std::pair<std::string, std::string>; // a state and an event

// What explore finds. Each event of a reachable state is in exactly one of handled and unhandled,
// so the two sets together are every pair the paths have to account for.
struct Reachable {
    std::set<std::string> states;
    std::set<Pair> handled;
    std::set<Pair> unhandled;
};

// A breadth-first search from the start state that uses only the simulator, so that
// transitionPaths is judged by something other than itself. A state enters the set when it is
// queued, which keeps it from being queued twice and ends the search on a machine with cycles.
Reachable explore(const StateModel& model) {
    Reachable reachable;
    Simulator simulator(model);
    std::deque<std::string> queue = {std::string(simulator.startState())};
    reachable.states.insert(queue.front());
    while (!queue.empty()) {
        std::string state = queue.front();
        queue.pop_front();
        // events() tells what is handled in the current state, so the simulator has to be in this
        // one first.
        simulator.force(state);
        for (const EventStatus& event : simulator.events()) {
            Pair pair = {state, std::string(event.name)};
            if (!event.handled) {
                reachable.unhandled.insert(pair);
                continue;
            }
            reachable.handled.insert(pair);
            // Firing moves the machine, so a copy fires and the simulator stays in the state whose
            // events are being listed.
            Simulator probe = simulator;
            std::string target(probe.fire(event.name).to);
            if (reachable.states.insert(target).second)
                queue.push_back(target);
        }
    }
    return reachable;
}

// Steps are compared through their JSON: one comparison covers all that a trace shows, and a
// failure prints both steps readably.
std::string stepJson(const Step& step) {
    std::string out;
    appendStepJson(out, step);
    return out;
}

struct Analysed {
    fsmtest::GeneratedMachine machine;
    Analysis analysis;
};

// The name and the number depend on the index alone, so index 7 always asks for M7 with 5007.
Analysed analysed(std::size_t index) {
    Analysed result{fsmtest::simulatorMachine("M" + std::to_string(index), 5000 + index), {}};
    result.analysis = analyze(result.machine.text);
    return result;
}

// The tests that step by 4 and by 2 take 100 and 200 of these.
constexpr std::size_t machineCount = 400;

TEST(Paths, TakeEveryReachablePairAndNothingElseAsTheSimulatorSteps) {
    std::size_t paths = 0;
    for (std::size_t i = 0; i < machineCount; ++i) {
        Analysed a = analysed(i);
        // The model is dereferenced next, so a machine that cannot be run has to stop the test
        // here.
        ASSERT_TRUE(checkRun(a.analysis).runnable) << a.machine.text;
        const StateModel& model = *a.analysis.model;
        Reachable reachable = explore(model);
        PathSet set = transitionPaths(model, false);
        EXPECT_EQ(set.pairs, reachable.handled.size());

        // Counts the paths that take a pair, not the times it is taken: each path first gathers
        // its pairs in a set, so a pair repeated within one path counts once.
        std::map<Pair, std::size_t> pathsTaking;
        for (std::size_t p = 0; p < set.paths.size(); ++p) {
            const auto& path = set.paths[p];
            if (p > 0) {
                EXPECT_LE(set.paths[p - 1].size(), path.size()) << "not shortest first";
            }
            // Every path begins in the start state, so each gets a simulator of its own.
            Simulator simulator(model);
            std::set<Pair> taken;
            for (std::uint32_t index : path) {
                // A path is a list of indexes into set.steps, not of steps.
                const Step& expected = set.steps[index];
                Step actual = simulator.fire(expected.event);
                ASSERT_EQ(stepJson(expected), stepJson(actual)) << a.machine.text;
                ASSERT_TRUE(actual.handled) << a.machine.text;
                taken.insert({std::string(actual.from), std::string(actual.event)});
            }
            for (const Pair& pair : taken)
                ++pathsTaking[pair];
        }
        std::set<Pair> union_;
        for (const auto& [pair, count] : pathsTaking)
            union_.insert(pair);
        EXPECT_EQ(union_, reachable.handled) << a.machine.text;

        // Each path takes some pair that no other path takes.
        for (const auto& path : set.paths) {
            // With one path taking pairs a and b and another b and c, the counts are 1, 2 and 1: a
            // and c justify their paths, b justifies neither. A path whose counts are all above 1
            // could be dropped without losing a pair.
            bool ownPair = false;
            for (std::uint32_t index : path) {
                const Step& step = set.steps[index];
                ownPair =
                    ownPair || pathsTaking[{std::string(step.from), std::string(step.event)}] == 1;
            }
            EXPECT_TRUE(ownPair) << "a path only repeats others\n" << a.machine.text;
        }
        paths += set.paths.size();
    }
    std::printf("%zu machines, %zu paths\n", machineCount, paths);
}

TEST(Paths, AllAddsOnePathForEveryEventAReachableStateDoesNotHandle) {
    for (std::size_t i = 0; i < machineCount; i += 4) {
        Analysed a = analysed(i);
        const StateModel& model = *a.analysis.model;
        Reachable reachable = explore(model);
        PathSet covering = transitionPaths(model, false);
        PathSet all = transitionPaths(model, true);
        std::set<Pair> errors;
        std::size_t coveringCount = 0;
        for (const auto& path : all.paths) {
            Simulator simulator(model);
            for (std::size_t s = 0; s < path.size(); ++s) {
                const Step& expected = all.steps[path[s]];
                Step actual = simulator.fire(expected.event);
                ASSERT_EQ(stepJson(expected), stepJson(actual));
                // An event that is not handled may only be a path's last step. insert reports
                // false for a pair already seen, which catches a second path to the same FSMError.
                if (!actual.handled) {
                    EXPECT_EQ(s + 1, path.size()) << "FSMError before the path's end";
                    EXPECT_TRUE(
                        errors.insert({std::string(actual.from), std::string(actual.event)}).second)
                        << "two paths end in one FSMError";
                } else if (s + 1 == path.size()) {
                    // A path that ends in a handled step belongs to the covering ones; only their
                    // number is compared with the set made without errors.
                    ++coveringCount;
                }
            }
        }
        EXPECT_EQ(errors, reachable.unhandled) << a.machine.text;
        EXPECT_EQ(coveringCount, covering.paths.size());
    }
}

// The path's JSON Lines, exactly.
TEST(Paths, JsonLines) {
    Analysis analysis = analyze("FSMName T\nContext C\nHeader c.h\nInitial A\n{\n"
                                "  (P) { fail A { alarm } }\n"
                                "  A : P { go B { open log } }\n"
                                "  B : P { back A { } }\n}\n");
    PathSet set = transitionPaths(*analysis.model, true);
    std::string out;
    for (const auto& path : set.paths)
        appendPathJson(out, set, path);
    // A does not handle back, and B does not handle go, hence the two error paths beside the two
    // covering ones. In go, go the state B is repeated, but actions has a single list, for the
    // first go alone. The last path starts with fail, which stays in A, and so takes fail in both
    // states.
    EXPECT_EQ(out, "{\"events\":[\"back\"],\"states\":[\"A\"],\"actions\":[],\"error\":"
                   "\"FSMError\"}\n"
                   "{\"events\":[\"go\",\"back\"],\"states\":[\"B\",\"A\"],\"actions\":[[\"open\","
                   "\"log\"],[]]}\n"
                   "{\"events\":[\"go\",\"go\"],\"states\":[\"B\",\"B\"],\"actions\":[[\"open\","
                   "\"log\"]],\"error\":\"FSMError\"}\n"
                   "{\"events\":[\"fail\",\"go\",\"fail\"],\"states\":[\"A\",\"B\",\"A\"],"
                   "\"actions\":[[\"alarm\"],[\"open\",\"log\"],[\"alarm\"]]}\n");
}

TEST(Table, EveryCellIsWhatTheSimulatorDoesInThatStateOnThatEvent) {
    for (std::size_t i = 0; i < machineCount; i += 2) {
        Analysed a = analysed(i);
        const StateModel& model = *a.analysis.model;
        MachineTable table = machineTable(model);
        Simulator simulator(model);
        EXPECT_EQ(table.start, simulator.startState());
        std::vector<std::string> events;
        for (const EventStatus& event : simulator.events())
            events.emplace_back(event.name);
        // The rows' cells are read by the index of the event below, so a difference in number or
        // order has to stop the test.
        ASSERT_EQ(table.events, events);
        std::vector<std::string_view> states = simulator.concreteStates();
        ASSERT_EQ(table.rows.size(), states.size());
        for (std::size_t r = 0; r < states.size(); ++r) {
            const TableRow& row = table.rows[r];
            EXPECT_EQ(row.state, states[r]);
            ASSERT_EQ(row.cells.size(), events.size());
            for (std::size_t e = 0; e < events.size(); ++e) {
                // Each cell starts from a fresh machine forced into the row's state, so no earlier
                // event has a say in it.
                Simulator fresh(model);
                fresh.force(states[r]);
                Step step = fresh.fire(events[e]);
                const TableCell& cell = row.cells[e];
                EXPECT_EQ(cell.handled, step.handled);
                // A cell that is not handled is compared by that flag alone.
                if (!step.handled)
                    continue;
                EXPECT_EQ(cell.to, step.to);
                EXPECT_EQ(cell.by, step.by);
                // A transition that belongs to another state than the row's own comes from a super
                // state.
                EXPECT_EQ(cell.inherited, step.by != states[r]);
                EXPECT_EQ(cell.actions,
                          std::vector<std::string>(step.actions.begin(), step.actions.end()));
            }
        }
    }
}

} // namespace
