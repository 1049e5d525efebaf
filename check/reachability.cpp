// Which concrete states a chain of events reaches from the starting state.
//
// A concrete state takes an event that it does not handle itself from its nearest super state
// that does. So the transitions of a super state A on an event e serve exactly the concrete
// states below A whose chain up to A has no transition on e: in the depth-first order of the
// states, A's subtree less the subtrees of the states below A that handle e with no nearer
// handler of e above them. That is a few runs of consecutive concrete states: each state that
// handles e cuts one run of its nearest super state that handles e, so there are at most as
// many runs as transitions and super states' transitions together. A segment tree over the
// concrete states holds the runs, each at O(log n) nodes; reaching a state takes the runs at
// the nodes above its leaf that no state reached before has visited. The cost is O(n log n) in
// the size of the description, however deep the super states nest, where walking each reached
// state's chain of super states costs the depth again for every state.
#include "check/check_steps.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace fsm2cpp {

namespace {

// A position among the states, the transitions or the runs. 32 bits keep the check's tables
// small; a description would need well over 4 GB of text to hold more records.
using Index = std::uint32_t;
constexpr Index none = UINT32_MAX;

// The position of each record in a vector, by its address: open addressing with linear
// probing, sized once for all of them.
template <typename Record> class PositionsByAddress {
  public:
    explicit PositionsByAddress(std::size_t capacity) {
        std::size_t size = 16;
        while (size < 2 * capacity)
            size *= 2;
        slots_.assign(size, {nullptr, none});
    }
    void insert(const Record* record, Index position) {
        std::size_t at = slotOf(record);
        while (slots_[at].record != nullptr)
            at = (at + 1) & (slots_.size() - 1);
        slots_[at] = {record, position};
    }
    // none when the record was never inserted.
    Index find(const Record* record) const {
        for (std::size_t at = slotOf(record); slots_[at].record != nullptr;
             at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].record == record)
                return slots_[at].position;
        return none;
    }
    // Start fetching the slot where a look-up of the record begins.
    void prefetch(const Record* record) const { __builtin_prefetch(&slots_[slotOf(record)]); }

  private:
    struct Slot {
        const Record* record;
        Index position;
    };
    std::size_t slotOf(const Record* record) const {
        return (reinterpret_cast<std::uintptr_t>(record) >> 4) * 0x9e3779b97f4a7c15u &
               (slots_.size() - 1);
    }
    std::vector<Slot> slots_;
};

// The states in depth-first order (a state, then its subtree), so that a state's subtree is
// the states from its own index up to its subtreeEnd.
struct StateForest {
    std::vector<const State*> states;
    std::vector<Index> subtreeEnd;
    // The concrete states before an index, one entry for each index and one for the end; a
    // concrete state's position among the concrete states is the count before it.
    std::vector<Index> concreteBefore;
    // Each state's index by the entry of its name, which a transition's target names: a look-up
    // reads neither the entry nor the state.
    PositionsByAddress<NameEntry> indexByName;

    explicit StateForest(const StateModel& model);
    Index concreteCount() const { return concreteBefore.back(); }
    bool isConcreteAt(Index index) const {
        return concreteBefore[index + 1] != concreteBefore[index];
    }
};

StateForest::StateForest(const StateModel& model) : indexByName(model.stateNames.size()) {
    // Iterative, so that deep nesting does not use the stack: an open super state waits on
    // the path until its last sub state's subtree is done.
    std::vector<Index> path;
    const State* state = model.topStates;
    while (state != nullptr || !path.empty()) {
        if (state == nullptr) {
            Index done = path.back();
            path.pop_back();
            subtreeEnd[done] = states.size();
            state = states[done]->next;
            continue;
        }
        Index index = static_cast<Index>(states.size());
        states.push_back(state);
        subtreeEnd.push_back(index + 1);
        // The state a target reaches is the one bound to its name.
        if (state->name->state == state)
            indexByName.insert(state->name, index);
        if (state->subStates != nullptr) {
            path.push_back(index);
            state = state->subStates;
        } else {
            state = state->next;
        }
    }
    concreteBefore.reserve(states.size() + 1);
    concreteBefore.push_back(0);
    for (const State* each : states)
        concreteBefore.push_back(concreteBefore.back() + (isConcrete(each->kind) ? 1 : 0));
}

// A super state's transitions on one event, which the concrete states of its runs inherit:
// those from first to before last in Reachability's inheritedTargets_.
struct InheritedEvent {
    Index first;
    Index last;
    bool taken = false;
};

// A state that handles an event, and for a super state its InheritedEvent; in depth-first
// order for each event.
struct Handler {
    Index state;
    Index inherited; // none for a concrete state
};

// Consecutive concrete states, by their positions from first to before last, that inherit an
// InheritedEvent.
struct Run {
    Index first;
    Index last;
    Index inherited;
};

// The runs in a segment tree: node i covers the positions of its children 2i and 2i+1, and
// the leaves are the nodes from `size` on. A run is kept at the few nodes that cover it
// together, all nodes' runs in one vector, in the order of the nodes.
class RunTree {
  public:
    RunTree(std::size_t size, const std::vector<Run>& runs)
        : size_(size), nodeStart_(2 * size + 1, 0), visited_(2 * size, false) {
        forEachNodeOf(runs, [&](std::size_t node, Index) { ++nodeStart_[node + 1]; });
        for (std::size_t node = 1; node < nodeStart_.size(); ++node)
            nodeStart_[node] += nodeStart_[node - 1];
        inherited_.resize(nodeStart_.back());
        std::vector<std::size_t> filled(nodeStart_.begin(), nodeStart_.end() - 1);
        forEachNodeOf(runs, [&](std::size_t node, Index inherited) {
            inherited_[filled[node]++] = inherited;
        });
    }

    // Calls take with the InheritedEvent of every run that holds the position, unless an
    // earlier call took it. A node is visited once: the nodes above a visited node are visited.
    template <typename Take> void takeRunsHolding(std::size_t position, Take take) {
        for (std::size_t node = position + size_; node >= 1 && !visited_[node]; node /= 2) {
            visited_[node] = true;
            for (std::size_t at = nodeStart_[node]; at < nodeStart_[node + 1]; ++at)
                take(inherited_[at]);
        }
    }

  private:
    template <typename Visit> void forEachNodeOf(const std::vector<Run>& runs, Visit visit) {
        for (const Run& run : runs)
            for (std::size_t first = run.first + size_, last = run.last + size_; first < last;
                 first /= 2, last /= 2) {
                if (first % 2 == 1)
                    visit(first++, run.inherited);
                if (last % 2 == 1)
                    visit(--last, run.inherited);
            }
    }

    std::size_t size_;
    std::vector<std::size_t> nodeStart_; // where each node's runs begin in inherited_
    std::vector<Index> inherited_;
    std::vector<bool> visited_;
};

class Reachability {
  public:
    explicit Reachability(const StateModel& model)
        : forest_(model), eventIndex_(model.eventNames.size()), reached_(forest_.states.size()) {}

    void run(const State& start);
    // The states in depth-first order, and whether the one at an index was reached.
    const std::vector<const State*>& states() const { return forest_.states; }
    bool reachedAt(Index index) const { return reached_[index]; }

  private:
    void collectTransitions();
    void addRuns(const std::vector<Handler>& handlers);
    // The index of the concrete state that the transition leads to; none for none.
    Index targetOf(const Transition& transition) const {
        Index target = forest_.indexByName.find(transition.target);
        return target != none && forest_.isConcreteAt(target) ? target : none;
    }
    void follow(Index target) {
        if (target != none && !reached_[target])
            reach(target);
    }
    void reach(Index index) {
        reached_[index] = true;
        pending_.push_back(index);
    }

    StateForest forest_;
    std::vector<Run> runs_;
    std::vector<InheritedEvent> inherited_;
    std::vector<Index> inheritedTargets_;
    // The targets of each concrete state's own transitions, in one pass over all states in
    // the order they lie in memory, so that the walk from the start reads no state and no
    // transition: the state at an index has those from targetsStart_[index] to before
    // targetsStart_[index + 1].
    std::vector<Index> targets_;
    std::vector<Index> targetsStart_;
    // For each event that a super state handles, the states that handle it: the lists, and
    // each event's list by the event's entry.
    std::vector<std::vector<Handler>> handlers_;
    PositionsByAddress<NameEntry> eventIndex_;
    std::vector<bool> reached_; // by the states' indices
    std::vector<Index> pending_;
};

// Each concrete state's targets; each super state's transitions, grouped by event, and for
// each event every state that handles it. A concrete state's handling counts only below a super
// state that handles the event as well, and such a super state comes before it in depth-first
// order.
void Reachability::collectTransitions() {
    std::vector<const Transition*> own;
    targetsStart_.reserve(forest_.states.size() + 1);
    targetsStart_.push_back(0);
    for (Index index = 0; index < forest_.states.size(); ++index) {
        const State& state = *forest_.states[index];
        if (isConcrete(state.kind)) {
            bool inherits = state.superState != nullptr && !handlers_.empty();
            for (const Transition* at = state.transitions; at != nullptr; at = at->next) {
                // The targets' slots lie anywhere in the index: fetch each a transition ahead.
                if (at->next != nullptr)
                    forest_.indexByName.prefetch(at->next->target);
                Index target = targetOf(*at);
                if (target != none)
                    targets_.push_back(target);
                if (!inherits)
                    continue;
                Index list = eventIndex_.find(at->event);
                // A state with several transitions on the event is listed once.
                if (list != none && handlers_[list].back().state != index)
                    handlers_[list].push_back({index, none});
            }
            targetsStart_.push_back(static_cast<Index>(targets_.size()));
            continue;
        }
        targetsStart_.push_back(static_cast<Index>(targets_.size()));
        own.clear();
        for (const Transition* at = state.transitions; at != nullptr; at = at->next)
            own.push_back(at);
        std::stable_sort(own.begin(), own.end(), [](const Transition* a, const Transition* b) {
            return std::less<const NameEntry*>()(a->event, b->event);
        });
        for (Index first = 0; first < own.size();) {
            Index last = first + 1;
            while (last < own.size() && own[last]->event == own[first]->event)
                ++last;
            Index list = eventIndex_.find(own[first]->event);
            if (list == none) {
                list = static_cast<Index>(handlers_.size());
                handlers_.emplace_back();
                eventIndex_.insert(own[first]->event, list);
            }
            handlers_[list].push_back({index, static_cast<Index>(inherited_.size())});
            Index offset = static_cast<Index>(inheritedTargets_.size());
            inherited_.push_back({offset + first, offset + last});
            first = last;
        }
        for (const Transition* transition : own)
            inheritedTargets_.push_back(targetOf(*transition));
    }
}

// The runs of the super states that handle one event: each super state's subtree, cut where a
// state below it handles the event again.
void Reachability::addRuns(const std::vector<Handler>& handlers) {
    struct Open {
        Handler handler;
        Index runStart; // the position of the concrete state where its current run begins
    };
    std::vector<Open> open; // the super states handling the event on the current path
    auto close = [&](const Open& super) {
        Index end = forest_.concreteBefore[forest_.subtreeEnd[super.handler.state]];
        runs_.push_back({super.runStart, end, super.handler.inherited});
    };
    for (const Handler& handler : handlers) {
        while (!open.empty() && forest_.subtreeEnd[open.back().handler.state] <= handler.state) {
            close(open.back());
            open.pop_back();
        }
        if (!open.empty()) {
            Open& nearest = open.back();
            runs_.push_back({nearest.runStart, forest_.concreteBefore[handler.state],
                             nearest.handler.inherited});
            nearest.runStart = forest_.concreteBefore[forest_.subtreeEnd[handler.state]];
        }
        if (handler.inherited != none)
            open.push_back({handler, forest_.concreteBefore[handler.state]});
    }
    for (; !open.empty(); open.pop_back())
        close(open.back());
}

void Reachability::run(const State& start) {
    collectTransitions();
    for (const std::vector<Handler>& handlers : handlers_)
        addRuns(handlers);
    RunTree tree(forest_.concreteCount(), runs_);
    auto first = std::find(forest_.states.begin(), forest_.states.end(), &start);
    if (first == forest_.states.end())
        return;
    reach(static_cast<Index>(first - forest_.states.begin()));
    while (!pending_.empty()) {
        Index index = pending_.back();
        pending_.pop_back();
        for (Index at = targetsStart_[index]; at < targetsStart_[index + 1]; ++at)
            follow(targets_[at]);
        tree.takeRunsHolding(forest_.concreteBefore[index], [&](Index inherited) {
            InheritedEvent& event = inherited_[inherited];
            if (event.taken)
                return;
            event.taken = true;
            for (Index at = event.first; at < event.last; ++at)
                follow(inheritedTargets_[at]);
        });
    }
}

} // namespace

// The concrete states that no chain of events reaches from the starting state are reported.
void checkReachability(CheckContext& context, FindingList& list) {
    if (!context.complete)
        return;
    const StateModel& model = context.model;
    CheckFindings<Check::REACHABILITY> findings(list);
    std::string_view startName = startingStateName(model);
    const State* start = model.findState(startName);
    if (start == nullptr || !isConcrete(start->kind))
        return;
    Reachability reachability(model);
    reachability.run(*start);
    const std::vector<const State*>& states = reachability.states();
    for (std::size_t index = 0; index < states.size(); ++index) {
        const State* state = states[index];
        if (!isConcrete(state->kind) || reachability.reachedAt(index))
            continue;
        Finding& finding = findings.add<Code::UNREACHABLE_STATE>(
            placeOf(state->headMention, *state->name), "no event leads from the starting state " +
                                                           quoted(startName) + " to the state " +
                                                           quoted(state->name->name()) +
                                                           "; add a transition to it, or remove it "
                                                           "if it is not needed");
        finding.notes.push_back({placeOf(start->headMention, *start->name),
                                 "the machine starts in " + quoted(startName)});
    }
}

} // namespace fsm2cpp
