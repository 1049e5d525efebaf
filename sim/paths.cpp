// The pairs come from the machine's tables (a state's own transitions, then each super state's,
// nearest first), each with the transition that runs and the state after it, its nested events
// run; the search follows them. Every state keeps two cursors over its pairs that only move
// forward, so the walk costs the pairs once, and the writers the steps they write.
#include "sim/paths.h"
#include "sim/json_text.h"

#include <algorithm>

namespace fsm2cpp {

using PairIndex = std::uint32_t; // the pairs' arrays of 4-byte numbers fill 16 GiB before this

struct PathData {
    PathData(const StateModel& model, bool withLookup) : model(model), machine(model, withLookup) {}

    const StateModel& model;
    Machine machine;
    // Every concrete state's handled events, side by side: state s has first[s] to first[s + 1],
    // in the order of the events' numbers.
    std::vector<PairIndex> first;
    struct Pair {
        std::int32_t event;
        std::int32_t transition; // none when the event runs away (in no runnable model)
        std::int32_t target;     // the state after the pair, its nested events run
    };
    std::vector<Pair> pairs;

    // The search: the states reached, nearest first, each with the pair it was reached by.
    std::vector<std::int32_t> order;
    struct Way {
        std::int32_t parent = Machine::none;
        PairIndex pair = 0;      // the parent's pair that leads here
        std::uint32_t depth = 0; // the steps of the way from the start
    };
    std::vector<Way> ways; // by state

    // A covering path: the way to state, then the pairs walks[walkBegin] to walks[walkEnd].
    struct Covering {
        std::int32_t state;
        std::size_t walkBegin;
        std::size_t walkEnd;
    };
    std::vector<PairIndex> walks;
    std::vector<Covering> covering; // the ones kept, shortest first

    // The paths of one length, in order: covering[coverBegin] to covering[coverEnd], then the
    // FSMError paths of order[orderBegin] to order[orderEnd], each state's events in order.
    struct Group {
        std::size_t firstPath;
        std::size_t coverBegin, coverEnd;
        std::size_t orderBegin, orderEnd;
    };
    std::vector<Group> groups;
    std::size_t pathCount = 0;
    std::vector<std::size_t> errorsBefore; // by place in order: the FSMError paths before it

    mutable std::unique_ptr<Simulator> simulator;

    std::size_t pairCount() const { return pairs.size(); }
    std::size_t pairsAt(std::int32_t state) const {
        return first[std::size_t(state) + 1] - first[std::size_t(state)];
    }
    std::size_t unhandledAt(std::int32_t state) const {
        return std::size_t(machine.eventCount()) - pairsAt(state);
    }
    std::size_t lengthOf(const Covering& path) const {
        return ways[std::size_t(path.state)].depth + (path.walkEnd - path.walkBegin);
    }

    PathStep pairStep(std::int32_t state, PairIndex pair) const {
        const Pair& entry = pairs[pair];
        return {state, entry.event, entry.transition, entry.target, pair};
    }
    PathStep errorStep(std::size_t place, std::int32_t event) const {
        std::int32_t state = order[place];
        return {state, event, Machine::none, state,
                pairCount() + place * std::size_t(machine.eventCount()) + std::size_t(event)};
    }

    // The steps of the shortest way from the start to the state.
    void appendWayTo(std::int32_t state, std::vector<PathStep>& path) const {
        std::size_t begin = path.size();
        for (const Way* way = &ways[std::size_t(state)]; way->parent != Machine::none;
             way = &ways[std::size_t(way->parent)])
            path.push_back(pairStep(way->parent, way->pair));
        std::reverse(path.begin() + std::ptrdiff_t(begin), path.end());
    }

    void coveringPath(const Covering& cover, std::vector<PathStep>& path) const {
        path.clear();
        appendWayTo(cover.state, path);
        std::int32_t state = cover.state;
        for (std::size_t i = cover.walkBegin; i < cover.walkEnd; ++i) {
            path.push_back(pairStep(state, walks[i]));
            state = pairs[walks[i]].target;
        }
    }

    void errorPath(std::size_t place, std::int32_t event, std::vector<PathStep>& path) const {
        path.clear();
        appendWayTo(order[place], path);
        path.push_back(errorStep(place, event));
    }

    // The events the state does not handle, in order, each given to each; false when each is.
    template <typename Each> bool forEachUnhandled(std::int32_t state, Each&& each) const {
        PairIndex pair = first[std::size_t(state)], end = first[std::size_t(state) + 1];
        for (std::int32_t e = 0; e < machine.eventCount(); ++e) {
            if (pair < end && pairs[pair].event == e) {
                ++pair;
                continue;
            }
            if (!each(e))
                return false;
        }
        return true;
    }

    // The path of that place in the order, as numbers.
    void pathAt(std::size_t index, std::vector<PathStep>& path) const {
        auto group =
            std::upper_bound(groups.begin(), groups.end(), index,
                             [](std::size_t i, const Group& g) { return i < g.firstPath; }) -
            1;
        std::size_t inGroup = index - group->firstPath;
        if (inGroup < group->coverEnd - group->coverBegin) {
            coveringPath(covering[group->coverBegin + inGroup], path);
            return;
        }
        std::size_t error =
            errorsBefore[group->orderBegin] + inGroup - (group->coverEnd - group->coverBegin);
        std::size_t place =
            std::size_t(std::upper_bound(errorsBefore.begin() + std::ptrdiff_t(group->orderBegin),
                                         errorsBefore.begin() + std::ptrdiff_t(group->orderEnd),
                                         error) -
                        errorsBefore.begin()) -
            1;
        std::size_t skip = error - errorsBefore[place];
        forEachUnhandled(order[place], [&](std::int32_t e) {
            if (skip-- > 0)
                return true;
            errorPath(place, e, path);
            return false;
        });
    }

    Simulator& simulatorOf() const {
        if (simulator == nullptr)
            simulator = std::make_unique<Simulator>(model);
        return *simulator;
    }
};

namespace {

// The events a state handles, each with the transition that runs: its own first, then each
// super state's, nearest first; an event already handled nearer is passed over. A pair's target
// is the state after it, its nested events run, when its actions fire events.
void findPairs(PathData& data, const NestedEvents* nested) {
    const Machine& machine = data.machine;
    HandledEvents handled(machine);
    data.first.reserve(std::size_t(machine.stateCount()) + 1);
    data.pairs.reserve(std::size_t(machine.transitionCount()));
    for (std::int32_t state = 0; state < machine.stateCount(); ++state) {
        data.first.push_back(PairIndex(data.pairs.size()));
        if (!machine.isConcreteState(state))
            continue;
        for (auto [event, index] : handled.of(state)) {
            std::int32_t after = nested != nullptr ? nested->after(state, event) : Machine::none;
            std::int32_t target = machine.transition(index).target;
            if (after == NestedEvents::runaway) {
                index = Machine::none; // nothing runs, as the simulator does it
                target = state;
            } else if (after != Machine::none) {
                target = after;
            }
            data.pairs.push_back({event, index, target});
        }
    }
    data.first.push_back(PairIndex(data.pairs.size()));
}

class PathWalk {
  public:
    explicit PathWalk(PathData& data)
        : data_(data), taken_(data.pairCount(), false),
          left_(std::size_t(data.machine.stateCount()), 0),
          goodCursor_(data.first.begin(), data.first.end() - 1),
          anyCursor_(data.first.begin(), data.first.end() - 1) {}

    // The states reachable from the start, nearest first, each with the pair it was reached by.
    std::size_t search() {
        const Machine& machine = data_.machine;
        auto states = std::size_t(machine.stateCount());
        data_.ways.assign(states, {});
        std::vector<bool> reached(states, false);
        std::int32_t start = machine.startState();
        reached[std::size_t(start)] = true;
        data_.order.push_back(start);
        std::size_t pairs = 0;
        for (std::size_t next = 0; next < data_.order.size(); ++next) {
            std::int32_t state = data_.order[next];
            left_[std::size_t(state)] = data_.pairsAt(state);
            pairs += data_.pairsAt(state);
            for (PairIndex pair = begin(state); pair < end(state); ++pair) {
                std::int32_t target = data_.pairs[pair].target;
                if (reached[std::size_t(target)])
                    continue;
                reached[std::size_t(target)] = true;
                data_.ways[std::size_t(target)] = {state, pair,
                                                   data_.ways[std::size_t(state)].depth + 1};
                data_.order.push_back(target);
            }
        }
        return pairs;
    }

    void coverPairs() {
        for (;;) {
            while (nearest_ < data_.order.size() && left_[std::size_t(data_.order[nearest_])] == 0)
                ++nearest_;
            if (nearest_ == data_.order.size())
                return;
            std::int32_t state = data_.order[nearest_];
            PathData::Covering path{state, data_.walks.size(), 0};
            while (left_[std::size_t(state)] > 0) {
                PairIndex pair = choosePair(state);
                taken_[pair] = true;
                --left_[std::size_t(state)];
                data_.walks.push_back(pair);
                state = data_.pairs[pair].target;
            }
            path.walkEnd = data_.walks.size();
            data_.covering.push_back(path);
        }
    }

  private:
    PairIndex begin(std::int32_t state) const { return data_.first[std::size_t(state)]; }
    PairIndex end(std::int32_t state) const { return data_.first[std::size_t(state) + 1]; }

    // A pair not taken after which the walk can go on, else any pair not taken. A pair passed
    // over stays unfit: a taken pair stays taken, and a state's count of pairs left only falls.
    PairIndex choosePair(std::int32_t state) {
        PairIndex& good = goodCursor_[std::size_t(state)];
        while (good < end(state) && !leadsOn(state, good))
            ++good;
        if (good < end(state))
            return good;
        PairIndex& any = anyCursor_[std::size_t(state)];
        while (taken_[any])
            ++any;
        return any;
    }

    bool leadsOn(std::int32_t state, PairIndex pair) const {
        if (taken_[pair])
            return false;
        std::int32_t target = data_.pairs[pair].target;
        return target == state ? left_[std::size_t(state)] >= 2 : left_[std::size_t(target)] > 0;
    }

    PathData& data_;
    std::vector<bool> taken_;
    std::vector<std::size_t> left_; // pairs not yet taken, for reached states
    std::vector<PairIndex> goodCursor_;
    std::vector<PairIndex> anyCursor_;
    std::size_t nearest_ = 0;
};

// Calls each with every pair of the path, its way from the start first.
template <typename Each>
void forEachPair(const PathData& data, const PathData::Covering& path, Each&& each) {
    for (const PathData::Way* way = &data.ways[std::size_t(path.state)];
         way->parent != Machine::none; way = &data.ways[std::size_t(way->parent)])
        each(way->pair);
    for (std::size_t i = path.walkBegin; i < path.walkEnd; ++i)
        each(data.walks[i]);
}

// Drops, first come first dropped, each path whose every pair other paths kept take as well.
void dropRepeats(PathData& data) {
    std::vector<std::uint32_t> count(data.pairCount(), 0);
    for (const auto& path : data.covering)
        forEachPair(data, path, [&](PairIndex pair) { ++count[pair]; });
    std::size_t kept = 0;
    for (const auto& path : data.covering) {
        forEachPair(data, path, [&](PairIndex pair) { --count[pair]; });
        bool repeats = true;
        forEachPair(data, path, [&](PairIndex pair) { repeats = repeats && count[pair] > 0; });
        if (repeats)
            continue;
        forEachPair(data, path, [&](PairIndex pair) { ++count[pair]; });
        data.covering[kept++] = path;
    }
    data.covering.resize(kept);
}

// The paths by length, and the FSMError paths of the states one step nearer after the covering
// ones of each length: the order a stable sort by length gives to the covering paths in the
// order made, followed by the FSMError paths in the order of the search.
void groupByLength(PathData& data, bool withErrors) {
    std::stable_sort(data.covering.begin(), data.covering.end(), [&](const auto& a, const auto& b) {
        return data.lengthOf(a) < data.lengthOf(b);
    });
    std::size_t errors = 0;
    if (withErrors) {
        data.errorsBefore.reserve(data.order.size() + 1);
        for (std::int32_t state : data.order) {
            data.errorsBefore.push_back(errors);
            errors += data.unhandledAt(state);
        }
        data.errorsBefore.push_back(errors);
    }
    std::size_t cover = 0, place = 0, paths = 0;
    std::size_t places = withErrors ? data.order.size() : 0;
    for (std::size_t length = 1; cover < data.covering.size() || place < places; ++length) {
        PathData::Group group{paths, cover, cover, place, place};
        while (cover < data.covering.size() && data.lengthOf(data.covering[cover]) == length)
            ++cover;
        while (place < places && data.ways[std::size_t(data.order[place])].depth + 1 == length)
            ++place;
        group.coverEnd = cover;
        group.orderEnd = place;
        std::size_t count =
            (cover - group.coverBegin) +
            (withErrors ? data.errorsBefore[place] - data.errorsBefore[group.orderBegin] : 0);
        if (count == 0)
            continue;
        data.groups.push_back(group);
        paths += count;
    }
    data.pathCount = paths;
}

std::vector<UntakenPair> untakenPairs(const PathData& data, const std::vector<bool>& reached) {
    const Machine& machine = data.machine;
    std::vector<std::int32_t> unreachable;
    for (std::int32_t state = 0; state < machine.stateCount(); ++state)
        if (machine.isConcreteState(state) && !reached[std::size_t(state)])
            unreachable.push_back(state);
    auto headOf = [&](std::int32_t state) {
        const Mention& head = machine.stateRecord(state).headMention;
        return std::make_pair(head.line, head.column);
    };
    std::stable_sort(unreachable.begin(), unreachable.end(),
                     [&](std::int32_t a, std::int32_t b) { return headOf(a) < headOf(b); });
    std::vector<UntakenPair> untaken;
    for (std::int32_t state : unreachable) {
        const State& record = machine.stateRecord(state);
        SourcePlace place = placeOf(record.headMention, *record.name);
        for (PairIndex pair = data.first[std::size_t(state)];
             pair < data.first[std::size_t(state) + 1]; ++pair)
            untaken.push_back(
                {machine.stateName(state), machine.eventName(data.pairs[pair].event), place});
    }
    return untaken;
}

} // namespace

NestedVisits::NestedVisits(const Machine& machine, const NestedEvents& nested,
                           const std::vector<std::int32_t>& reachedStates)
    : machine_(machine), nested_(nested), current_(std::size_t(machine.stateCount()), false) {
    HandledEvents handled(machine);
    for (std::int32_t state : reachedStates)
        for (const auto& [event, index] : handled.of(state))
            if (nested.after(state, event) != Machine::none)
                visit(state, event);
}

// The pair runs: its next state becomes current, and each action that is an event runs that
// event from the state current then. Each pair does the same wherever it runs, so it is followed
// once; the nesting is as deep as the machine's nested events, which NestedEvents bounds.
void NestedVisits::visit(std::int32_t state, std::int32_t event) {
    std::int32_t index = resolver_.resolve(machine_, state, event);
    if (index == Machine::none || nested_.after(state, event) == NestedEvents::runaway)
        return;
    const MachineTransition& transition = machine_.transition(index);
    std::int32_t current = transition.target;
    current_[std::size_t(current)] = true;
    for (const Action* action = transition.record->actions; action != nullptr;
         action = action->next) {
        std::int32_t fired = machine_.actionTarget(action->name);
        if (fired < 0)
            continue;
        if (runs_.find(std::uint32_t(current), std::uint32_t(fired)) == PairTable::absent) {
            runs_.set(std::uint32_t(current), std::uint32_t(fired), 1);
            visit(current, fired);
        }
        current = after(current, fired);
    }
}

std::int32_t NestedVisits::after(std::int32_t state, std::int32_t event) {
    std::int32_t found = nested_.after(state, event);
    if (found == NestedEvents::runaway)
        return state;
    if (found != Machine::none)
        return found;
    std::int32_t index = resolver_.resolve(machine_, state, event);
    return index == Machine::none ? state : machine_.transition(index).target;
}

UntakenReasons::UntakenReasons(const StateModel& model) : model_(model) {}

void UntakenReasons::follow() const {
    followed_ = true;
    if (!actionsFireEvents(model_))
        return;
    data_ = std::make_unique<PathData>(model_, true);
    if (!data_->machine.valid())
        return;
    nested_ = std::make_unique<NestedEvents>(followNestedEvents(data_->machine));
    findPairs(*data_, nested_.get());
    PathWalk(*data_).search();
    visits_ = std::make_unique<NestedVisits>(data_->machine, *nested_, data_->order);
}

UntakenReasons::~UntakenReasons() = default;

std::string UntakenReasons::note(const UntakenPair& pair) const {
    std::string head = "'" + std::string(pair.event) + "' in '" + std::string(pair.state) + "' ";
    std::string state = "'" + std::string(pair.state) + "'";
    if (!followed_)
        follow();
    std::int32_t number = visits_ != nullptr ? data_->machine.findState(pair.state) : Machine::none;
    if (number == Machine::none || !visits_->current(number))
        return head + "cannot be taken: no events lead from the start to " + state;
    std::string why =
        state + " is current only while nested events run, never when an event arrives";
    if (visits_->runs(number, data_->machine.findEvent(pair.event)))
        return head + "runs only nested, in the actions of another event: " + why;
    return head + "cannot be taken: " + why;
}

PathSet transitionPaths(const StateModel& model, bool withErrors) {
    PathSet set;
    bool firesEvents = actionsFireEvents(model);
    auto data = std::make_shared<PathData>(model, firesEvents);
    const Machine& machine = data->machine;
    if (!machine.valid())
        return set;
    set.start = machine.stateName(machine.startState());
    NestedEvents nested;
    if (firesEvents)
        nested = followNestedEvents(machine);
    findPairs(*data, firesEvents ? &nested : nullptr);
    PathWalk walk(*data);
    set.pairs = walk.search();
    walk.coverPairs();
    dropRepeats(*data);
    groupByLength(*data, withErrors);

    std::vector<bool> reached(std::size_t(machine.stateCount()), false);
    for (std::int32_t state : data->order)
        reached[std::size_t(state)] = true;
    set.untaken = untakenPairs(*data, reached);
    set.steps = PathSteps(data);
    set.paths = PathList(data);
    set.data = std::move(data);
    return set;
}

const Machine* PathSet::machine() const {
    return data != nullptr ? &data->machine : nullptr;
}

Simulator& PathSet::simulator() const {
    return data->simulatorOf();
}

bool PathSet::forEachPath(const std::function<bool(const std::vector<PathStep>&)>& each) const {
    if (data == nullptr)
        return true;
    std::vector<PathStep> path;
    for (const PathData::Group& group : data->groups) {
        for (std::size_t i = group.coverBegin; i < group.coverEnd; ++i) {
            data->coveringPath(data->covering[i], path);
            if (!each(path))
                return false;
        }
        for (std::size_t place = group.orderBegin; place < group.orderEnd; ++place) {
            bool going = data->forEachUnhandled(data->order[place], [&](std::int32_t event) {
                data->errorPath(place, event, path);
                return each(path);
            });
            if (!going)
                return false;
        }
    }
    return true;
}

Step PathSteps::operator[](std::size_t number) const {
    const PathData& data = *data_;
    std::int32_t state, event;
    if (number < data.pairCount()) {
        state = std::int32_t(std::upper_bound(data.first.begin(), data.first.end(), number) -
                             data.first.begin() - 1);
        event = data.pairs[number].event;
    } else {
        std::size_t error = number - data.pairCount();
        state = data.order[error / std::size_t(data.machine.eventCount())];
        event = std::int32_t(error % std::size_t(data.machine.eventCount()));
    }
    Simulator& simulator = data.simulatorOf();
    simulator.force(data.machine.stateName(state));
    return simulator.fire(data.machine.eventName(event));
}

std::size_t PathList::size() const {
    return data_ != nullptr ? data_->pathCount : 0;
}

std::vector<std::size_t> PathList::operator[](std::size_t index) const {
    std::vector<PathStep> path;
    data_->pathAt(index, path);
    std::vector<std::size_t> numbers;
    numbers.reserve(path.size());
    for (const PathStep& step : path)
        numbers.push_back(step.number);
    return numbers;
}

namespace {

// The JSON texts of the machine's names, and of each transition's list of actions.
struct JsonTexts {
    explicit JsonTexts(const Machine& machine) {
        for (std::int32_t event = 0; event < machine.eventCount(); ++event) {
            appendJsonString(events.text(), machine.eventName(event));
            events.end();
        }
        for (std::int32_t state = 0; state < machine.stateCount(); ++state) {
            appendJsonString(states.text(), machine.stateName(state));
            states.end();
        }
        for (std::int32_t index = 0; index < machine.transitionCount(); ++index) {
            std::string& text = actions.text();
            text += '[';
            for (const Action* action = machine.transition(index).record->actions;
                 action != nullptr; action = action->next) {
                if (action != machine.transition(index).record->actions)
                    text += ',';
                appendJsonString(text, action->name->name());
            }
            text += ']';
            actions.end();
        }
    }
    TextTable events, states, actions;
};

void appendPathJson(std::string& out, const JsonTexts& texts, const std::vector<PathStep>& path) {
    out += "{\"events\":[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += ',';
        out += texts.events[std::size_t(path[i].event)];
    }
    out += "],\"states\":[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            out += ',';
        out += texts.states[std::size_t(path[i].to)];
    }
    out += "],\"actions\":[";
    bool error = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i].transition == Machine::none) {
            error = true;
            break;
        }
        if (i > 0)
            out += ',';
        out += texts.actions[std::size_t(path[i].transition)];
    }
    out += error ? "],\"error\":\"FSMError\"}\n" : "]}\n";
}

} // namespace

void appendPathJson(std::string& out, const PathSet& set, const std::vector<std::size_t>& path) {
    const PathData& data = *set.data;
    std::vector<PathStep> steps;
    for (std::size_t number : path) {
        if (number < data.pairCount()) {
            auto state =
                std::int32_t(std::upper_bound(data.first.begin(), data.first.end(), number) -
                             data.first.begin() - 1);
            steps.push_back(data.pairStep(state, PairIndex(number)));
        } else {
            std::size_t error = number - data.pairCount();
            auto events = std::size_t(data.machine.eventCount());
            steps.push_back(data.errorStep(error / events, std::int32_t(error % events)));
        }
    }
    appendPathJson(out, JsonTexts(data.machine), steps);
}

bool writePathsJson(const PathSet& set, std::string& out, const std::function<bool()>& flush) {
    if (set.machine() == nullptr)
        return flush();
    JsonTexts texts(*set.machine());
    bool going = set.forEachPath([&](const std::vector<PathStep>& path) {
        appendPathJson(out, texts, path);
        return out.size() < (std::size_t(1) << 16) || flush();
    });
    return going && flush();
}

} // namespace fsm2cpp
