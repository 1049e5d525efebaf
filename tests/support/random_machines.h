// Random FSM descriptions from a seed, for every test that needs machines it did not write by
// hand. One generator plans a machine (its states, their nesting, events and actions) and lays
// it out; the options choose what the user needs: how deep super states nest, events that only
// super states handle, actions named like events or GetState, transitions that the simulator's
// differential test can attribute to their state, targets a picture finds hard, and for the
// formatter every spelling of the keywords, naming errors and comments in every place. The same
// seed and options always give the same text, with every standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fsmtest {

// A small generator of our own, so that the machines are the same with every standard library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // A number from 0 to count - 1.
    std::size_t below(std::size_t count) { return next() % count; }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T> const T& pick(const std::vector<T>& from) {
        return from[below(from.size())];
    }

  private:
    std::uint64_t state_;
};

enum class Layout {
    PLAIN,     // one block a line and one transition a line, no comments
    TIDY,      // as a person writes it, with comments
    SCRAMBLED, // any spacing, line ends and comments between any two tokens
    HOSTILE,   // scrambled, with stray characters, carriage returns and odd comments too
};

struct MachineOptions {
    // The machine's size and shape.
    std::size_t states = 8;
    int deepest = 3;                // how deep super states nest below the top
    unsigned superPercent = 30;     // how many of the states are super states
    std::size_t maxTransitions = 3; // in each state's block
    bool everyTransition = false;   // each block has maxTransitions, not up to that many
    std::size_t events = 6;         // e0, e1, ...
    std::size_t actions = 6;        // a0, a1, ...

    // What the machine holds beyond plain states and transitions.
    bool firstStateInherits = false;  // the first state is a super state with a state inside it
    bool lonelySuperState = false;    // now and then a super state with nothing inside, whose
                                      // own event no concrete state handles
    bool superOnlyEvents = false;     // super states often handle an event of their own
    bool distinctEvents = false;      // a block names each event at most once
    bool superTargets = false;        // transitions may lead to a super state declared later,
                                      // into their own frame, and to themselves
    bool withinLevels = false;        // every transition stays among the states of one frame
    unsigned selfLoopPercent = 10;    // of a concrete state's transitions
    bool hiddenActions = false;       // in some machines actions named like events, or GetState
    unsigned hiddenPercent = 35;      // of the machines
    unsigned eventActionPercent = 12; // of the actions of such a machine
    bool tagActions = false;          // "by_P3_7": the state whose block holds the transition
    bool compactBlocks = false;       // "A *", "A e B a" on the head's line, reopened blocks
    bool awkwardNames = false;        // state names a drawing language would misread
    unsigned initialPercent = 60;     // Initial names a concrete state
    unsigned initialSuperPercent = 0; // Initial names a super state
    bool contextHeader = false;       // Header names the context's header file
    std::size_t minConcrete = 0;      // concrete states added at the top to reach this many

    // For the formatter: header items of every kind in any number and order, every spelling of
    // the keywords, version lines, names a C++ compiler rejects, now and then a naming error.
    bool anyHeader = false;
    bool namingErrors = false;
    bool oddNames = false; // now and then ".x", "_y" or "__z" after an event's or action's name
    Layout layout = Layout::PLAIN;

    // The run: 20 and up to this many more of the machine's events.
    std::size_t runLength = 100;

    // A first line "// draws: S states, T transitions, A start, C composites".
    bool drawsLine = false;
};

struct GeneratedMachine {
    std::string name;                 // FSMName, also the prefix of the context class's name
    std::string context;              // the context class, declared in context + ".h"
    std::string text;                 // the description
    std::vector<std::string> events;  // every event a transition names, once
    std::vector<std::string> actions; // every action, once, sorted
    std::vector<std::string> run;     // a random sequence of the machine's events

    // What the machine holds, for the tests that its users still get what they need.
    int deepest = 0;                 // the deepest nesting of a state
    std::size_t superOnlyEvents = 0; // events that only super states handle
    std::size_t lonelySuperStates = 0;
    std::size_t eventActions = 0; // actions named like events
    std::size_t getStateActions = 0;
    std::size_t reopenedBlocks = 0;
    std::size_t selfLoops = 0;
    std::size_t superTargets = 0; // transitions to a super state
    std::size_t awkwardNames = 0;
};

GeneratedMachine generateMachine(const std::string& name, std::uint64_t seed,
                                 const MachineOptions& options);

// The simulator's machines: valid, runnable and compilable, nested up to four deep, with events
// only super states handle, events no concrete state handles, reopened blocks and, with
// hiddenActions, actions named like events (which fire them, nested; the nested events of some
// never end) or GetState. Every "by_" action names the state whose block holds it.
GeneratedMachine simulatorMachine(const std::string& name, std::uint64_t seed,
                                  bool hiddenActions = false);

// The formatter's descriptions: every construct in every spelling, in the given layout; most of
// them parse, some break the naming rules, a few do not parse at all.
std::string formatterDescription(std::uint64_t seed, Layout layout);

} // namespace fsmtest
