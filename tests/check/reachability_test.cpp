// The unreachable-state check: a concrete state takes an event it does not handle itself from
// its nearest super state that does. Small machines that show each rule, then machines of
// random shape against a plain walk of each reached state's chain of super states.
#include "check/checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace fsm2cpp;

namespace {

const std::string header = "FSMName M\nContext Ctx\nHeader ctx.h\n";

// The names of the states reported unreachable, in the order reported.
std::vector<std::string> unreachableStates(const std::string& description) {
    std::vector<std::string> names;
    const std::string marker = " to the state '";
    for (const Finding& finding : checkText(description, CheckOptions{}).findings) {
        if (finding.codeName != "unreachable-state")
            continue;
        std::size_t begin = finding.message.find(marker) + marker.size();
        names.push_back(finding.message.substr(begin, finding.message.find('\'', begin) - begin));
    }
    return names;
}

} // namespace

TEST(Reachability, EachStateTakesAnEventFromItsNearestSuperStateThatHandlesIt) {
    struct Case {
        const char* states;
        std::vector<std::string> unreachable;
    } cases[] = {
        // The sub state's own transition hides its super state's on the same event.
        {"(P) { go B {} }\n A : P { go A {} }\n B { }\n", {"B"}},
        // Inherited through two levels.
        {"(P) { go B {} }\n (Q) : P { }\n A : Q { }\n B { }\n", {}},
        // A level between hides the top's for the states below it only.
        {"(P) { go B {} }\n (Q) : P { go C {} }\n A : Q { }\n B { }\n C { }\n", {"B"}},
        {"(P) { go B {} }\n (Q) : P { go C {} }\n A : Q { x D {} }\n D : P { }\n B { }\n C { }\n",
         {}},
        // Every transition on the event at the nearest level counts, however many there are.
        {"(P) { go B {} go C {} }\n A : P { }\n B { }\n C { }\n", {}},
        {"A { go B {} go C {} }\n B { }\n C { }\n", {}},
        // A super state as the next state leads nowhere; a reopened block adds transitions.
        {"A { go P {} }\n (P) { x B {} }\n B : P { }\n", {"B"}},
        {"A { }\n B { }\n A { go B {} }\n", {}},
        // A reached state's reopened block takes its transitions further.
        {"A { go B {} }\n B { }\n C { }\n B { go C {} }\n D { }\n", {"D"}},
        // A super state's transitions serve only the sub states reached; the others are
        // reported in the order of their heads.
        {"A { }\n (P) { go A {} }\n C : P { }\n B : P { }\n", {"C", "B"}},
    };
    for (const Case& test : cases) {
        std::string description = header + "Initial A\n{\n " + test.states + "}\n";
        EXPECT_EQ(unreachableStates(description), test.unreachable) << test.states;
    }
}

namespace {

struct RandomState {
    bool isAbstract = false;
    int superState = -1;                          // an index, or none
    std::vector<std::pair<int, int>> transitions; // event, target state
};

struct RandomMachine {
    std::vector<RandomState> states; // in the order declared
    int start = 0;
    int events = 0;

    std::string name(int state) const { return "S" + std::to_string(state); }
    std::string description() const;
    std::vector<std::string> unreachable() const;
};

RandomMachine randomMachine(std::mt19937& random) {
    auto below = [&](int bound) { return int(random() % unsigned(bound)); };
    RandomMachine machine;
    int count = 1 + below(30);
    machine.events = 1 + below(5);
    machine.states.resize(std::size_t(count));
    std::vector<int> superStates, concrete;
    for (int index = 0; index < count; ++index) {
        RandomState& state = machine.states[std::size_t(index)];
        state.isAbstract = index + 1 < count && below(3) == 0;
        if (!superStates.empty() && below(5) > 0)
            state.superState = below(2) == 0
                                   ? superStates.back()
                                   : superStates[std::size_t(below(int(superStates.size())))];
        (state.isAbstract ? superStates : concrete).push_back(index);
    }
    if (concrete.empty()) {
        machine.states.back().isAbstract = false;
        concrete.push_back(count - 1);
    }
    for (int index = 0; index < count; ++index)
        for (int n = below(4); n > 0; --n) {
            int target = below(count);
            // The front end refuses a next state already declared as a super state.
            if (machine.states[std::size_t(target)].isAbstract && target <= index)
                target = concrete[std::size_t(below(int(concrete.size())))];
            machine.states[std::size_t(index)].transitions.push_back(
                {below(machine.events), target});
        }
    machine.start = concrete[std::size_t(below(int(concrete.size())))];
    return machine;
}

std::string RandomMachine::description() const {
    std::string text = header + "Initial " + name(start) + "\n{\n";
    for (std::size_t index = 0; index < states.size(); ++index) {
        const RandomState& state = states[index];
        std::string head = state.isAbstract ? "(" + name(int(index)) + ")" : name(int(index));
        if (state.superState >= 0)
            head += " : " + name(state.superState);
        text += " " + head + " {";
        for (const auto& [event, target] : state.transitions)
            text += " e" + std::to_string(event) + " " + name(target) + " {}";
        text += " }\n";
    }
    return text + "}\n";
}

// Each reached state's chain walked level by level, nearest first.
std::vector<std::string> RandomMachine::unreachable() const {
    std::vector<bool> reached(states.size(), false);
    std::vector<int> pending{start};
    reached[std::size_t(start)] = true;
    while (!pending.empty()) {
        int state = pending.back();
        pending.pop_back();
        std::vector<bool> handledBelow(std::size_t(events), false);
        for (int level = state; level >= 0; level = states[std::size_t(level)].superState) {
            std::vector<bool> handledHere = handledBelow;
            for (const auto& [event, target] : states[std::size_t(level)].transitions) {
                handledHere[std::size_t(event)] = true;
                if (handledBelow[std::size_t(event)] || states[std::size_t(target)].isAbstract ||
                    reached[std::size_t(target)])
                    continue;
                reached[std::size_t(target)] = true;
                pending.push_back(target);
            }
            handledBelow = handledHere;
        }
    }
    std::vector<std::string> names;
    for (std::size_t index = 0; index < states.size(); ++index)
        if (!states[index].isAbstract && !reached[index])
            names.push_back(name(int(index)));
    return names;
}

} // namespace

TEST(Reachability, MachinesOfRandomShapeAgreeWithAWalkOfEachChain) {
    std::mt19937 random(20261220);
    for (int round = 0; round < 500; ++round) {
        RandomMachine machine = randomMachine(random);
        std::string description = machine.description();
        std::vector<std::string> found = unreachableStates(description);
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = machine.unreachable();
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(found, expected) << description;
    }
}
