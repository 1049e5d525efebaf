// Event sequences that take every transition that can be taken. A pair is a concrete state and
// an event it handles, by its own transition or an inherited one. A breadth-first search from
// the start gives every reachable state a shortest path; a sequence goes by that path to the
// nearest state that still has a pair not taken, and from there takes new pairs for as long as
// it can, preferring one that leads to a state with new pairs of its own. Each state keeps two
// cursors over its pairs that only move forward, so the whole walk costs the pairs once plus
// the events written.
#include "sim/simulator.h"

#include "sim/machine.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// Every concrete state's pairs, side by side: the pairs of state s are first[s] to first[s + 1].
struct Pairs {
    std::vector<std::size_t> first;
    std::vector<std::int32_t> event;
    std::vector<std::int32_t> target;
};

// The events each state handles (HandledEvents), with the state after each: a pair's target is
// the state after its nested events run, when its actions fire events.
Pairs pairsOf(const Machine& machine, const NestedEvents* nested) {
    Pairs pairs;
    HandledEvents handled(machine);
    pairs.first.reserve(std::size_t(machine.stateCount()) + 1);
    for (std::int32_t state = 0; state < machine.stateCount(); ++state) {
        pairs.first.push_back(pairs.event.size());
        if (!machine.isConcreteState(state))
            continue;
        for (const auto& [event, index] : handled.of(state)) {
            std::int32_t after = nested != nullptr ? nested->after(state, event) : Machine::none;
            pairs.event.push_back(event);
            pairs.target.push_back(after != Machine::none ? after
                                                          : machine.transition(index).target);
        }
    }
    pairs.first.push_back(pairs.event.size());
    return pairs;
}

class CoverWalk {
  public:
    CoverWalk(const Machine& machine, const Pairs& pairs)
        : machine_(machine), pairs_(pairs), taken_(pairs.event.size(), false),
          left_(std::size_t(machine.stateCount()), 0),
          goodCursor_(pairs.first.begin(), pairs.first.end() - 1),
          anyCursor_(pairs.first.begin(), pairs.first.end() - 1),
          parent_(std::size_t(machine.stateCount()), Machine::none),
          parentPair_(std::size_t(machine.stateCount()), 0) {}

    // The states reachable from the start, nearest first, each with the pair it was reached by.
    void search() {
        std::int32_t start = machine_.startState();
        std::vector<bool>& seen = reached_;
        seen.assign(std::size_t(machine_.stateCount()), false);
        seen[std::size_t(start)] = true;
        order_.push_back(start);
        for (std::size_t next = 0; next < order_.size(); ++next) {
            std::int32_t state = order_[next];
            left_[std::size_t(state)] = pairsAt(state);
            reachablePairs_ += pairsAt(state);
            for (std::size_t pair = begin(state); pair < end(state); ++pair) {
                std::int32_t target = pairs_.target[pair];
                if (seen[std::size_t(target)])
                    continue;
                seen[std::size_t(target)] = true;
                parent_[std::size_t(target)] = state;
                parentPair_[std::size_t(target)] = pair;
                order_.push_back(target);
            }
        }
    }

    bool reached(std::int32_t state) const { return reached_[std::size_t(state)]; }
    std::size_t reachablePairs() const { return reachablePairs_; }

    // The next sequence; empty when every reachable pair is taken.
    std::vector<std::string_view> nextSequence() {
        while (nearest_ < order_.size() && left_[std::size_t(order_[nearest_])] == 0)
            ++nearest_;
        std::vector<std::string_view> events;
        if (nearest_ == order_.size())
            return events;
        std::int32_t state = order_[nearest_];
        pathTo(state, events);
        while (left_[std::size_t(state)] > 0) {
            std::size_t pair = choosePair(state);
            taken_[pair] = true;
            --left_[std::size_t(state)];
            events.push_back(machine_.eventName(pairs_.event[pair]));
            state = pairs_.target[pair];
        }
        return events;
    }

  private:
    std::size_t begin(std::int32_t state) const { return pairs_.first[std::size_t(state)]; }
    std::size_t end(std::int32_t state) const { return pairs_.first[std::size_t(state) + 1]; }
    std::size_t pairsAt(std::int32_t state) const { return end(state) - begin(state); }

    // The events of the shortest path from the start to the state, whose pairs are all taken.
    void pathTo(std::int32_t state, std::vector<std::string_view>& events) const {
        std::size_t first = events.size();
        for (std::int32_t at = state; parent_[std::size_t(at)] != Machine::none;
             at = parent_[std::size_t(at)])
            events.push_back(machine_.eventName(pairs_.event[parentPair_[std::size_t(at)]]));
        std::reverse(events.begin() + std::ptrdiff_t(first), events.end());
    }

    // A pair not taken after which the walk can go on, else any pair not taken. A pair passed
    // over stays unfit: a taken pair stays taken, and a state's count of pairs left only falls.
    std::size_t choosePair(std::int32_t state) {
        std::size_t& good = goodCursor_[std::size_t(state)];
        while (good < end(state) && !leadsOn(state, good))
            ++good;
        if (good < end(state))
            return good;
        std::size_t& any = anyCursor_[std::size_t(state)];
        while (taken_[any])
            ++any;
        return any;
    }

    bool leadsOn(std::int32_t state, std::size_t pair) const {
        if (taken_[pair])
            return false;
        std::int32_t target = pairs_.target[pair];
        return target == state ? left_[std::size_t(state)] >= 2 : left_[std::size_t(target)] > 0;
    }

    const Machine& machine_;
    const Pairs& pairs_;
    std::vector<bool> taken_;
    std::vector<std::size_t> left_; // pairs not yet taken, for reachable states
    std::vector<std::size_t> goodCursor_;
    std::vector<std::size_t> anyCursor_;
    std::vector<std::int32_t> parent_;
    std::vector<std::size_t> parentPair_;
    std::vector<std::int32_t> order_;
    std::vector<bool> reached_;
    std::size_t reachablePairs_ = 0;
    std::size_t nearest_ = 0;
};

} // namespace

Coverage coverTransitions(const StateModel& model) {
    Coverage coverage;
    // The nested events are followed through the table that the machine builds with its look-up.
    bool firesEvents = actionsFireEvents(model);
    Machine machine(model, firesEvents);
    if (!machine.valid())
        return coverage;
    NestedEvents nested;
    if (firesEvents)
        nested = followNestedEvents(machine);
    Pairs pairs = pairsOf(machine, firesEvents ? &nested : nullptr);
    CoverWalk walk(machine, pairs);
    walk.search();
    for (auto events = walk.nextSequence(); !events.empty(); events = walk.nextSequence())
        coverage.sequences.push_back(std::move(events));
    coverage.pairs = walk.reachablePairs();

    std::vector<std::int32_t> unreachable;
    for (std::int32_t state = 0; state < machine.stateCount(); ++state)
        if (machine.isConcreteState(state) && !walk.reached(state))
            unreachable.push_back(state);
    auto headOf = [&](std::int32_t state) {
        const Mention& head = machine.stateRecord(state).headMention;
        return std::make_pair(head.line, head.column);
    };
    std::stable_sort(unreachable.begin(), unreachable.end(),
                     [&](std::int32_t a, std::int32_t b) { return headOf(a) < headOf(b); });
    for (std::int32_t state : unreachable) {
        const State& record = machine.stateRecord(state);
        SourcePlace place = placeOf(record.headMention, *record.name);
        for (std::size_t pair = pairs.first[std::size_t(state)];
             pair < pairs.first[std::size_t(state) + 1]; ++pair)
            coverage.untaken.push_back(
                {machine.stateName(state), machine.eventName(pairs.event[pair]), place});
    }
    return coverage;
}

} // namespace fsm2cpp
