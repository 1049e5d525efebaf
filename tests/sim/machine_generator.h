// Random machines for the simulator's tests, each valid, runnable and compilable: super states
// nested up to four deep, some without a concrete state inside, events that only super states
// handle, events that no concrete state handles, reopened blocks, actions repeated within a
// transition, machines with and without Initial, and, with hiddenActions, in some machines
// actions named like events (which fire them, nested; the nested events of some never end) or
// GetState (the machine's member). Every transition that carries a "by_" action
// names in it the state whose block holds it ("by_P3_7" belongs to P3), so that a recording
// context can tell which state's transition ran.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simtest {

// A small generator of our own, so that the machines are the same with every standard library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    std::size_t below(std::size_t count) { return next() % count; }
    bool chance(unsigned percent) { return below(100) < percent; }

  private:
    std::uint64_t state_;
};

struct GeneratedMachine {
    std::string name;    // FSMName, also the prefix of the context class's name
    std::string context; // the context class, declared in context + ".h"
    std::string text;    // the description
    std::vector<std::string> events;
    std::vector<std::string> actions; // every action, once
    std::vector<std::string> run;     // a random sequence of the machine's events
};

GeneratedMachine generateMachine(const std::string& name, std::uint64_t seed,
                                 bool hiddenActions = false);

} // namespace simtest
