// The pairs come from the machine's tables (a state's own transitions, then each super state's,
// nearest first); what each pair does comes from the simulator, which the search then follows.
// Every state keeps two cursors over its pairs that only move forward, so the walk costs the
// pairs once plus the steps written.
#include "sim/paths.h"

#include "sim/machine.h"

#include <algorithm>
#include <numeric>

namespace fsm2cpp {

namespace {

constexpr std::uint32_t noStep = UINT32_MAX;

// Every concrete state's handled events, side by side: state s has first[s] to first[s + 1].
struct Pairs {
    std::vector<std::size_t> first;
    std::vector<std::int32_t> event;
    std::vector<std::int32_t> target; // as the simulator finds it, for reached states
    std::vector<std::uint32_t> step;  // the index of the pair's step, for reached states
};

Pairs pairsOf(const Machine& machine) {
    Pairs pairs;
    std::vector<std::int32_t> handledBy(std::size_t(machine.eventCount()), Machine::none);
    std::vector<std::int32_t> found;
    pairs.first.reserve(std::size_t(machine.stateCount()) + 1);
    for (std::int32_t state = 0; state < machine.stateCount(); ++state) {
        pairs.first.push_back(pairs.event.size());
        if (!machine.isConcreteState(state))
            continue;
        found.clear();
        for (std::int32_t at = state; at != Machine::none; at = machine.superStateOf(at))
            for (std::int32_t index = machine.firstTransition(at);
                 index < machine.endOfTransitions(at); ++index) {
                std::int32_t event = machine.transition(index).event;
                if (handledBy[std::size_t(event)] == state)
                    continue;
                handledBy[std::size_t(event)] = state;
                found.push_back(event);
            }
        std::sort(found.begin(), found.end());
        pairs.event.insert(pairs.event.end(), found.begin(), found.end());
    }
    pairs.first.push_back(pairs.event.size());
    pairs.target.assign(pairs.event.size(), Machine::none);
    pairs.step.assign(pairs.event.size(), noStep);
    return pairs;
}

class PathWalk {
  public:
    PathWalk(const Machine& machine, const StateModel& model, Pairs& pairs, PathSet& set)
        : machine_(machine), simulator_(model), pairs_(pairs), set_(set),
          taken_(pairs.event.size(), false), left_(std::size_t(machine.stateCount()), 0),
          goodCursor_(pairs.first.begin(), pairs.first.end() - 1),
          anyCursor_(pairs.first.begin(), pairs.first.end() - 1),
          parent_(std::size_t(machine.stateCount()), Machine::none),
          parentPair_(std::size_t(machine.stateCount()), 0),
          reached_(std::size_t(machine.stateCount()), false) {}

    // The states reachable from the start, nearest first, each with the pair it was reached
    // by; every pair of a reached state is stepped once.
    void search() {
        std::int32_t start = machine_.startState();
        reached_[std::size_t(start)] = true;
        order_.push_back(start);
        for (std::size_t next = 0; next < order_.size(); ++next) {
            std::int32_t state = order_[next];
            left_[std::size_t(state)] = end(state) - begin(state);
            set_.pairs += end(state) - begin(state);
            for (std::size_t pair = begin(state); pair < end(state); ++pair) {
                std::int32_t target = stepPair(state, pair);
                if (target == Machine::none || reached_[std::size_t(target)])
                    continue;
                reached_[std::size_t(target)] = true;
                parent_[std::size_t(target)] = state;
                parentPair_[std::size_t(target)] = pair;
                order_.push_back(target);
            }
        }
    }

    void coverPairs() {
        for (std::vector<std::uint32_t> path = nextPath(); !path.empty(); path = nextPath())
            set_.paths.push_back(std::move(path));
    }

    // A path for every event that a reached state does not handle, in the order of the search.
    void addErrorPaths() {
        std::vector<bool> handled(std::size_t(machine_.eventCount()), false);
        for (std::int32_t state : order_) {
            for (std::size_t pair = begin(state); pair < end(state); ++pair)
                handled[std::size_t(pairs_.event[pair])] = true;
            for (std::int32_t event = 0; event < machine_.eventCount(); ++event) {
                if (handled[std::size_t(event)])
                    continue;
                std::vector<std::uint32_t> path;
                pathTo(state, path);
                simulator_.force(machine_.stateName(state));
                path.push_back(std::uint32_t(set_.steps.size()));
                set_.steps.push_back(simulator_.fire(machine_.eventName(event)));
                set_.paths.push_back(std::move(path));
            }
            for (std::size_t pair = begin(state); pair < end(state); ++pair)
                handled[std::size_t(pairs_.event[pair])] = false;
        }
    }

    bool reached(std::int32_t state) const { return reached_[std::size_t(state)]; }

  private:
    std::size_t begin(std::int32_t state) const { return pairs_.first[std::size_t(state)]; }
    std::size_t end(std::int32_t state) const { return pairs_.first[std::size_t(state) + 1]; }

    // Fires the pair's event in its state and keeps the step; the state it leads to.
    std::int32_t stepPair(std::int32_t state, std::size_t pair) {
        simulator_.force(machine_.stateName(state));
        Step step = simulator_.fire(machine_.eventName(pairs_.event[pair]));
        pairs_.step[pair] = std::uint32_t(set_.steps.size());
        pairs_.target[pair] = step.handled ? machine_.findState(step.to) : state;
        set_.steps.push_back(std::move(step));
        return pairs_.target[pair];
    }

    std::vector<std::uint32_t> nextPath() {
        std::vector<std::uint32_t> path;
        while (nearest_ < order_.size() && left_[std::size_t(order_[nearest_])] == 0)
            ++nearest_;
        if (nearest_ == order_.size())
            return path;
        std::int32_t state = order_[nearest_];
        pathTo(state, path);
        while (left_[std::size_t(state)] > 0) {
            std::size_t pair = choosePair(state);
            taken_[pair] = true;
            --left_[std::size_t(state)];
            path.push_back(pairs_.step[pair]);
            state = pairs_.target[pair];
        }
        return path;
    }

    // The steps of the shortest way from the start to the state.
    void pathTo(std::int32_t state, std::vector<std::uint32_t>& path) const {
        std::size_t first = path.size();
        for (std::int32_t at = state; parent_[std::size_t(at)] != Machine::none;
             at = parent_[std::size_t(at)])
            path.push_back(pairs_.step[parentPair_[std::size_t(at)]]);
        std::reverse(path.begin() + std::ptrdiff_t(first), path.end());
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
    Simulator simulator_;
    Pairs& pairs_;
    PathSet& set_;
    std::vector<bool> taken_;
    std::vector<std::size_t> left_; // pairs not yet taken, for reached states
    std::vector<std::size_t> goodCursor_;
    std::vector<std::size_t> anyCursor_;
    std::vector<std::int32_t> parent_;
    std::vector<std::size_t> parentPair_;
    std::vector<bool> reached_;
    std::vector<std::int32_t> order_;
    std::size_t nearest_ = 0;
};

// Drops, first come first dropped, each path whose every step other paths kept take as well.
// A step index stands for its pair: each pair has one step.
void dropRepeats(PathSet& set) {
    std::vector<std::uint32_t> count(set.steps.size(), 0);
    for (const auto& path : set.paths)
        for (std::uint32_t step : path)
            ++count[step];
    std::vector<std::vector<std::uint32_t>> kept;
    kept.reserve(set.paths.size());
    for (auto& path : set.paths) {
        for (std::uint32_t step : path)
            --count[step];
        bool repeats = std::all_of(path.begin(), path.end(),
                                   [&](std::uint32_t step) { return count[step] > 0; });
        if (repeats)
            continue;
        for (std::uint32_t step : path)
            ++count[step];
        kept.push_back(std::move(path));
    }
    set.paths = std::move(kept);
}

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

} // namespace

PathSet transitionPaths(const StateModel& model, bool withErrors) {
    PathSet set;
    Machine machine(model, false);
    if (!machine.valid())
        return set;
    set.start = machine.stateName(machine.startState());
    Pairs pairs = pairsOf(machine);
    PathWalk walk(machine, model, pairs, set);
    walk.search();
    walk.coverPairs();
    dropRepeats(set);
    if (withErrors)
        walk.addErrorPaths();
    std::stable_sort(set.paths.begin(), set.paths.end(),
                     [](const auto& a, const auto& b) { return a.size() < b.size(); });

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
            set.untaken.push_back(
                {machine.stateName(state), machine.eventName(pairs.event[pair]), place});
    }
    return set;
}

void appendPathJson(std::string& out, const PathSet& set, const std::vector<std::uint32_t>& path) {
    out += "{\"events\":[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, set.steps[path[i]].event);
    }
    out += "],\"states\":[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonString(out, set.steps[path[i]].to);
    }
    out += "],\"actions\":[";
    bool error = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Step& step = set.steps[path[i]];
        if (!step.handled) {
            error = true;
            break;
        }
        out += i > 0 ? ",[" : "[";
        for (std::size_t a = 0; a < step.actions.size(); ++a) {
            if (a > 0)
                out += ',';
            appendJsonString(out, step.actions[a]);
        }
        out += ']';
    }
    out += error ? "],\"error\":\"FSMError\"}\n" : "]}\n";
}

} // namespace fsm2cpp
