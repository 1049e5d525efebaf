// A model compiled for stepping: states and events numbered, each state's own transitions in a
// table keyed by the pair of state and event, so that an event costs a few look-ups whatever
// the size of the machine.
#pragma once

#include "model/model.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace fsm2cpp {

// A table from a pair of numbers to a number, open addressing with linear probing, at most
// half full.
class PairTable {
  public:
    static constexpr std::int32_t absent = -2;

    std::int32_t find(std::uint32_t first, std::uint32_t second) const;
    // Sets the value of a pair, whether present or not.
    void set(std::uint32_t first, std::uint32_t second, std::int32_t value);
    std::size_t size() const { return size_; }
    // Room for this many pairs without growing.
    void reserve(std::size_t count);

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::int32_t value = absent; // absent: the slot is free
    };
    static std::uint64_t keyOf(std::uint32_t first, std::uint32_t second) {
        return (std::uint64_t(first) << 32) | second;
    }
    std::size_t slotOf(std::uint64_t key) const;
    void grow();

    std::vector<Slot> slots_ = std::vector<Slot>(16);
    std::size_t size_ = 0;
};

struct MachineTransition {
    std::int32_t owner = -1;  // the state whose block holds it
    std::int32_t target = -1; // the next state
    std::int32_t event = -1;
    const Transition* record = nullptr;
};

// A table from addresses to numbers.
inline std::int32_t findNumber(const PairTable& table, const void* address) {
    auto bits = reinterpret_cast<std::uintptr_t>(address);
    return table.find(std::uint32_t(std::uint64_t(bits) >> 32), std::uint32_t(bits));
}
inline void setNumber(PairTable& table, const void* address, std::int32_t number) {
    auto bits = reinterpret_cast<std::uintptr_t>(address);
    table.set(std::uint32_t(std::uint64_t(bits) >> 32), std::uint32_t(bits), number);
}

class Machine {
  public:
    static constexpr std::int32_t none = -1;

    // withLookup: build the table that ownTransition reads. Without it, the machine costs less
    // to build, and valid() does not look for two transitions of one state on one event.
    explicit Machine(const StateModel& model, bool withLookup = true);

    // Every next state and the start state are concrete states, and no state has two
    // transitions on one event: the generated code has a defined behaviour.
    bool valid() const { return valid_; }

    std::int32_t stateCount() const { return std::int32_t(states_.size()); }
    std::int32_t eventCount() const { return std::int32_t(events_.size()); }
    std::string_view stateName(std::int32_t state) const {
        return states_[state].record->name->name();
    }
    const State& stateRecord(std::int32_t state) const { return *states_[state].record; }
    std::string_view eventName(std::int32_t event) const { return events_[event]->name(); }
    bool isConcreteState(std::int32_t state) const {
        return isConcrete(states_[state].record->kind);
    }
    std::int32_t superStateOf(std::int32_t state) const { return states_[state].superState; }
    std::int32_t startState() const { return start_; }

    std::int32_t findState(std::string_view name) const;
    std::int32_t findEvent(std::string_view name) const;

    const MachineTransition& transition(std::int32_t index) const { return transitions_[index]; }
    std::int32_t transitionCount() const { return std::int32_t(transitions_.size()); }
    // The state's own transition on the event, or none.
    std::int32_t ownTransition(std::int32_t state, std::int32_t event) const {
        std::int32_t found = own_.find(std::uint32_t(state), std::uint32_t(event));
        return found == PairTable::absent ? none : found;
    }
    // The state's own transitions are the numbers from firstTransition to endOfTransitions,
    // in the order of its list (the newest first).
    std::int32_t firstTransition(std::int32_t state) const { return states_[state].first; }
    std::int32_t endOfTransitions(std::int32_t state) const { return states_[state].end; }

    // What the generated code calls for an action: it calls the action's name on the machine
    // object, where a member of the machine's own class hides the context's function.
    static constexpr std::int32_t machineMember = -3; // a member function that changes nothing
    // The number of the event of the action's name, machineMember, or none for the context's
    // function.
    std::int32_t actionTarget(const NameEntry* action) const {
        if (!anyActionHidden_)
            return none;
        std::int32_t found = findNumber(actionTargets_, action);
        return found == PairTable::absent ? none : found;
    }
    // Whether some action has an event's name, so that it fires that event.
    bool actionsFireEvents() const { return actionsFireEvents_; }

  private:
    std::int32_t numberOf(const State* state) const;
    void noteHiddenActions(const StateModel& model);

    struct StateEntry {
        const State* record = nullptr;
        std::int32_t superState = none;
        std::int32_t first = 0;
        std::int32_t end = 0;
        bool concrete = false; // kept here, beside the numbers, for the look-ups of next states
    };
    std::vector<StateEntry> states_;       // in the order the description first names them
    std::vector<const NameEntry*> events_; // likewise
    std::vector<MachineTransition> transitions_;
    PairTable stateNumbers_; // by the address of the state's record
    PairTable eventNumbers_; // by the address of the event's name entry
    const StateModel* model_ = nullptr;
    PairTable own_;
    PairTable actionTargets_; // by the address of the action's name entry, for hidden actions
    std::int32_t start_ = none;
    bool valid_ = true;
    bool anyActionHidden_ = false;
    bool actionsFireEvents_ = false;
};

// Whether some action of the model has the name of one of its events.
bool actionsFireEvents(const StateModel& model);

// Whether the generated code of a model has a defined behaviour, as Machine::valid says,
// checked without building the tables: every next state and the start state are concrete.
// Two transitions of one state on one event are left to fsmcheck.
bool hasConcreteTargets(const StateModel& model);

// The events that concrete states handle, each with the transition that runs: the state's own
// first, then each super state's, nearest first; an event already handled nearer is passed over.
// Each state is asked once; the list is reused from one state to the next.
class HandledEvents {
  public:
    explicit HandledEvents(const Machine& machine)
        : machine_(machine), seenFor_(std::size_t(machine.eventCount()), Machine::none) {}

    // The state's pairs of event and transition, in the order of the events' numbers.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& of(std::int32_t state);

  private:
    const Machine& machine_;
    std::vector<std::int32_t> seenFor_; // the state each event was last found for
    std::vector<std::pair<std::int32_t, std::int32_t>> found_;
};

// Finds the transition that runs for a state and an event, remembering what it found for the
// state and for each super state it passed on the way, so that every pair is looked up through
// the super states at most once.
class Resolver {
  public:
    // The transition that runs, or Machine::none when the event calls FSMError.
    std::int32_t resolve(const Machine& machine, std::int32_t state, std::int32_t event);

  private:
    PairTable resolved_;
    std::vector<std::int32_t> passed_;
};

// The nested events of a machine whose actions fire events. An action named like an event runs
// that event from the state current at that point, and returns when it is done, so what a pair
// of a concrete state and an event does depends on the pair alone: followed once for every pair
// whose transition has such an action, it either ends, in a known state, or comes back to a pair
// still running and never ends (the generated code recurses until its stack runs out).
struct NestedLink {
    std::int32_t state = -1;
    std::int32_t event = -1;
    const Action* action = nullptr; // the action of the pair's transition that fires the next link
};
struct NestedEvents {
    // How far fsmsim follows the nested events of one event: more than this many in all, or
    // nested deeper than this, and the machine is not run.
    static constexpr std::uint32_t mostEvents = 10000;
    static constexpr std::uint32_t deepest = 100;

    // Each chain that never ends, once: its links in the order they run, the last one's action
    // firing the first link's pair again. In the order found: by state, then by event.
    std::vector<std::vector<NestedLink>> endless;
    // The first pair, by state and then event, that ends but beyond the limits; state is none
    // when there is none.
    NestedLink overLimit;
    std::uint32_t overLimitEvents = 0; // its nested events, mostEvents + 1 for more
    std::uint32_t overLimitDepth = 0;  // how deep they nest, deepest + 1 for deeper
    // For each pair followed: the state after it, or runaway (never ends, or beyond the limits).
    static constexpr std::int32_t runaway = -4;
    PairTable stateAfter;

    // The state after the pair, runaway, or none when the pair's transition fires no event.
    std::int32_t after(std::int32_t state, std::int32_t event) const {
        std::int32_t found = stateAfter.find(std::uint32_t(state), std::uint32_t(event));
        return found == PairTable::absent ? Machine::none : found;
    }
};
// The machine must be valid and built with its look-up table.
NestedEvents followNestedEvents(const Machine& machine);

} // namespace fsm2cpp
