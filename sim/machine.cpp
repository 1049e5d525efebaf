/*
 * Turns a StateModel into a machine of plain numbers and works out what its events do. The Machine
 * constructor numbers states and events, lays the transitions out state by state and clears valid_
 * when something does not fit. Resolver and HandledEvents then climb the superstates to find
 * inherited transitions, and NestedFollower uses Resolver to follow the events that actions fire,
 * down to the state each pair ends in. PairTable, a hash table keyed by two numbers, holds the
 * look-ups. Resolver, and so NestedFollower, needs a machine built with its look-up.
 */
#include "sim/machine.h"

#include "codegen/generated_names.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// A registry's entries oldest first, the order in which the description names them.
std::vector<const NameEntry*> oldestFirst(const NameRegistry& registry) {
    std::vector<const NameEntry*> entries;
    entries.reserve(registry.size());
    for (const NameEntry* entry = registry.first(); entry != nullptr; entry = entry->next)
        entries.push_back(entry);
    // The registry's list starts at its newest entry. Numbers are given in the order of this
    // result, so they follow the description.
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// slotOf keeps only the low bits, so the shifts bring the upper half of the key down into them.
// Without that, keys that differ only high up would all start at the same slot.
std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return key;
}

} // namespace

// Gives the slot that holds the key or, if there is none, the free slot where it belongs. Linear
// probing wraps at the end: with 8 slots the mask is 7, and slot 7 is followed by 0. The loop ends
// only because set and reserve leave free slots, and the mask works only while the size is a power
// of two.
std::size_t PairTable::slotOf(std::uint64_t key) const {
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::size_t(mixed(key)) & mask;
    while (slots_[slot].value != absent && slots_[slot].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

std::int32_t PairTable::find(std::uint32_t first, std::uint32_t second) const {
    // A free slot's value is absent, so a missing key needs no test of its own. For the same
    // reason absent must not be stored as a value.
    return slots_[slotOf(keyOf(first, second))].value;
}

void PairTable::set(std::uint32_t first, std::uint32_t second, std::int32_t value) {
    std::uint64_t key = keyOf(first, second);
    Slot& slot = slots_[slotOf(key)];
    if (slot.value == absent) {
        slot.key = key;
        ++size_;
    }
    // An existing key is overwritten and not counted again.
    slot.value = value;
    // Keeps the table at most half full: with 16 slots, the ninth key makes it 32. The slot
    // reference is stale after grow, so nothing may use it below.
    if (size_ * 2 > slots_.size())
        grow();
}

void PairTable::reserve(std::size_t count) {
    std::size_t size = slots_.size();
    // Doubling keeps the size a power of two. From 16 slots, a count of 10 asks for at least 22
    // and gets 32, so those keys go in without a grow. A smaller count never shrinks the table.
    while (size < count * 2 + 2)
        size *= 2;
    if (size == slots_.size())
        return;
    std::vector<Slot> old(size);
    // After the swap slots_ is the empty larger table. Entries have to be placed anew, not copied
    // across, because their slots depend on the mask; size_ stays as it is.
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.value != absent)
            slots_[slotOf(slot.key)] = slot;
}

void PairTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.value != absent)
            slots_[slotOf(slot.key)] = slot;
}

Machine::Machine(const StateModel& model, bool withLookup) : model_(&model) {
    for (const NameEntry* entry : oldestFirst(model.stateNames)) {
        // A name that no state stands behind gets no number.
        if (entry->state == nullptr)
            continue;
        setNumber(stateNumbers_, entry->state, std::int32_t(states_.size()));
        // The superstate is left at none for now, since it may come later in the list and have no
        // number yet.
        states_.push_back({entry->state, none, 0, 0, isConcrete(entry->state->kind)});
    }
    events_ = oldestFirst(model.eventNames);
    stateNumbers_.reserve(states_.size());
    eventNumbers_.reserve(events_.size());
    std::size_t transitionCount = 0;
    for (const StateEntry& entry : states_)
        for (const Transition* record = entry.record->transitions; record; record = record->next)
            ++transitionCount;
    if (withLookup)
        own_.reserve(transitionCount);
    transitions_.reserve(transitionCount);
    for (std::size_t i = 0; i < events_.size(); ++i)
        setNumber(eventNumbers_, events_[i], std::int32_t(i));
    // Has to come after the events are numbered, because it looks action names up with findEvent.
    noteHiddenActions(model);

    // A second pass, now that every state has its number, so superstates and targets are found
    // wherever they stand. An error clears valid_ but does not stop the pass.
    for (std::int32_t number = 0; number < stateCount(); ++number) {
        StateEntry& entry = states_[number];
        if (entry.record->superState != nullptr) {
            entry.superState = numberOf(entry.record->superState);
            valid_ = valid_ && entry.superState != none;
        }
        // A state's transitions lie side by side from first up to, but not including, end. If the
        // first state has two it gets 0 to 2 and the next starts at 2; a state without transitions
        // has both equal.
        entry.first = std::int32_t(transitions_.size());
        for (const Transition* record = entry.record->transitions; record != nullptr;
             record = record->next) {
            std::int32_t event = findNumber(eventNumbers_, record->event);
            // Such a transition is left out of transitions_ altogether, while one with a bad
            // target is kept below with target none.
            if (record->event == nullptr || event == PairTable::absent) {
                valid_ = false;
                continue;
            }
            MachineTransition transition;
            transition.owner = number;
            transition.event = event;
            transition.record = record;
            transition.target = numberOf(record->target ? record->target->state : nullptr);
            if (transition.target == none || !isConcreteState(transition.target)) {
                transition.target = none;
                valid_ = false;
            }
            auto index = std::int32_t(transitions_.size());
            // On a second transition for the same state and event the look-up keeps the first, and
            // the machine is invalid. Without the look-up this is not checked.
            if (withLookup && ownTransition(number, transition.event) != none)
                valid_ = false;
            else if (withLookup)
                own_.set(std::uint32_t(number), std::uint32_t(transition.event), index);
            transitions_.push_back(transition);
        }
        entry.end = std::int32_t(transitions_.size());
    }
    start_ = findState(startingStateName(model));
    if (start_ == none || !isConcreteState(start_)) {
        start_ = none;
        valid_ = false;
    }
}

namespace {

// A member function of the machine's class that an action's call, without arguments, reaches.
bool isCallableMachineMember(std::string_view name) {
    const GeneratedName* member = findGeneratedName(name, NameScope::MACHINE_CLASS);
    // An action is called without arguments, so a function that takes parameters does not count.
    return member != nullptr && member->kind == NameKind::FUNCTION && member->parameters == 0;
}

} // namespace

void Machine::noteHiddenActions(const StateModel& model) {
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next) {
        std::int32_t target = findEvent(action->name());
        // An event of that name wins over a member function.
        if (target == none && isCallableMachineMember(action->name()))
            target = machineMember;
        if (target == none)
            continue;
        // Only actions whose name is an event or a machine member get an entry. An event's number
        // is 0 or more, which is how event targets are told from the rest, here and in
        // NestedFollower.
        setNumber(actionTargets_, action, target);
        anyActionHidden_ = true;
        actionsFireEvents_ = actionsFireEvents_ || target >= 0;
    }
}

// Asks the model alone, so that a caller can decide whether to build the machine with its look-up
// before there is a machine.
bool actionsFireEvents(const StateModel& model) {
    for (const NameEntry* action = model.actionNames.first(); action; action = action->next)
        if (model.eventNames.find(action->name()) != nullptr)
            return true;
    return false;
}

std::int32_t Machine::numberOf(const State* state) const {
    std::int32_t number = state == nullptr ? PairTable::absent : findNumber(stateNumbers_, state);
    // PairTable's absent and the machine's none are different marks; callers outside the table see
    // only none.
    return number == PairTable::absent ? none : number;
}

std::int32_t Machine::findState(std::string_view name) const {
    return numberOf(model_->findState(name));
}

std::int32_t Machine::findEvent(std::string_view name) const {
    const NameEntry* entry = model_->eventNames.find(name);
    std::int32_t number = entry == nullptr ? PairTable::absent : findNumber(eventNumbers_, entry);
    return number == PairTable::absent ? none : number;
}

// Checks the targets and the start state without building a Machine. In a model without
// transitions only the start state decides.
bool hasConcreteTargets(const StateModel& model) {
    bool concrete = true;
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        for (const Transition* record = state.transitions; record; record = record->next) {
            const State* target = record->target ? record->target->state : nullptr;
            concrete = concrete && record->event != nullptr && target != nullptr &&
                       isConcrete(target->kind);
        }
    });
    const State* start = model.findState(startingStateName(model));
    return concrete && start != nullptr && isConcrete(start->kind);
}

std::int32_t Resolver::resolve(const Machine& machine, std::int32_t state, std::int32_t event) {
    passed_.clear();
    std::int32_t found = Machine::none;
    // The nearest state wins: an own transition hides one inherited from further up. Each state's
    // own table is asked before the remembered answers, so those are needed only for states that
    // lack a transition of their own.
    for (std::int32_t at = state; at != Machine::none; at = machine.superStateOf(at)) {
        std::int32_t own = machine.ownTransition(at, event);
        if (own != Machine::none) {
            found = own;
            break;
        }
        std::int32_t known = resolved_.find(std::uint32_t(at), std::uint32_t(event));
        if (known != PairTable::absent) {
            found = known;
            break;
        }
        passed_.push_back(at);
    }
    // Every state passed on the way up shares the answer. If A lies in B and B in C, and only C
    // handles the event, both A and B are stored, and another state in B stops at B next time.
    // None is stored too, so an unhandled event is not searched for again. The answers hold for
    // one machine only.
    for (std::int32_t at : passed_)
        resolved_.set(std::uint32_t(at), std::uint32_t(event), found);
    return found;
}

namespace {

// Anything over the limit becomes limit + 1, which still tests as over it. With a limit of 100,
// 250 becomes 101 and 100 stays. Callers add in 64 bits, so a sum of capped counts cannot
// overflow.
std::uint32_t capped(std::uint64_t value, std::uint32_t limit) {
    return value > limit ? limit + 1 : std::uint32_t(value);
}

// What a pair does once its nested events have run.
struct PairResult {
    std::int32_t after = Machine::none; // the state it leaves the machine in, unless endless
    std::uint32_t events = 0;           // its nested events, capped above mostEvents
    std::uint32_t depth = 0;            // how deep they nest, capped above deepest
    bool endless = false;
};

// A depth-first walk over the pairs, with a stack of its own, so that a long chain costs no
// stack of the process; each pair is followed once, and what it did is kept.
class NestedFollower {
  public:
    explicit NestedFollower(const Machine& machine) : machine_(machine) {}

    NestedEvents run() {
        // Only an event with some transition that fires events can start a nested run, so the rest
        // are skipped for every state.
        std::vector<bool> candidate(std::size_t(machine_.eventCount()), false);
        for (std::int32_t index = 0; index < machine_.transitionCount(); ++index)
            if (firesEvents(machine_.transition(index)))
                candidate[std::size_t(machine_.transition(index).event)] = true;
        for (std::int32_t state = 0; state < machine_.stateCount(); ++state) {
            if (!machine_.isConcreteState(state))
                continue;
            for (std::int32_t event = 0; event < machine_.eventCount(); ++event)
                if (candidate[std::size_t(event)])
                    followFrom(state, event);
        }
        // Moves the report out, so run is good for one call.
        return std::move(report_);
    }

  private:
    struct Frame {
        NestedLink link;          // the pair, and the action running or next to run
        std::int32_t current = 0; // the machine's state at this point
        std::size_t result = 0;   // the pair's place in results_
        PairResult done;          // what the pair has done so far
    };

    bool firesEvents(const MachineTransition& transition) const {
        for (const Action* action = transition.record->actions; action; action = action->next)
            if (machine_.actionTarget(action->name) >= 0)
                return true;
        return false;
    }

    void followFrom(std::int32_t state, std::int32_t event) {
        PairResult result;
        // When enter returns false the pair is on the stack, and the loop runs until it and all it
        // fired are finished.
        if (!enter(state, event, result)) {
            while (!frames_.empty())
                if (!advance())
                    finish();
            result = results_[findResult(state, event)];
        }
        // Only the first pair over a limit is reported; endless chains have been noted already by
        // noteEndless.
        if (result.endless || result.events == 0 || report_.overLimit.state != Machine::none)
            return;
        if (result.events > NestedEvents::mostEvents || result.depth > NestedEvents::deepest) {
            report_.overLimit = {state, event, nullptr};
            report_.overLimitEvents = result.events;
            report_.overLimitDepth = result.depth;
        }
    }

    std::size_t findResult(std::int32_t state, std::int32_t event) const {
        // Valid only for a pair that enter has put on the stack, since absent would turn into a
        // meaningless place.
        return std::size_t(ids_.find(std::uint32_t(state), std::uint32_t(event)));
    }

    // What the pair did, when that is known without following it: an event not handled, a
    // transition that fires no event, a pair followed before, or one still running (a chain
    // without end). Otherwise the pair goes on the stack, and false.
    bool enter(std::int32_t state, std::int32_t event, PairResult& result) {
        std::int32_t index = resolver_.resolve(machine_, state, event);
        if (index == Machine::none) {
            result.after = state;
            return true;
        }
        const MachineTransition& transition = machine_.transition(index);
        if (!firesEvents(transition)) {
            result.after = transition.target;
            return true;
        }
        std::int32_t known = ids_.find(std::uint32_t(state), std::uint32_t(event));
        if (known != PairTable::absent) {
            auto position = running_[std::size_t(known)];
            // The pair is still on the stack, so its own actions have led back to it: following it
            // again would never end.
            if (position != notRunning)
                noteEndless(position);
            result = position != notRunning ? endlessResult() : results_[std::size_t(known)];
            return true;
        }
        // The pair's place is the size before the push, and results_ and running_ grow together,
        // so one number serves both. running_ likewise takes the stack size before the frame goes
        // on.
        ids_.set(std::uint32_t(state), std::uint32_t(event), std::int32_t(results_.size()));
        results_.emplace_back();
        running_.push_back(frames_.size());
        Frame frame;
        frame.link = {state, event, transition.record->actions};
        // The machine is in the target state when the actions run, so that state, not the source,
        // handles the first nested event.
        frame.current = transition.target;
        frame.result = results_.size() - 1;
        frames_.push_back(frame);
        return false;
    }

    static PairResult endlessResult() {
        PairResult result;
        result.endless = true;
        return result;
    }

    void noteEndless(std::size_t position) {
        std::vector<NestedLink> chain;
        // The frames from the repeated pair to the top form the cycle. With five frames and
        // position 2 the chain is frames 2, 3 and 4, and the action in the last link fires the
        // first pair again.
        for (std::size_t at = position; at < frames_.size(); ++at)
            chain.push_back(frames_[at].link);
        report_.endless.push_back(std::move(chain));
    }

    // Runs the top frame's actions up to the next nested event that must be followed, which it
    // puts on the stack: true. False when the frame is done.
    bool advance() {
        for (;;) {
            Frame& frame = frames_.back();
            const Action* action = frame.link.action;
            if (action == nullptr || frame.done.endless)
                return false;
            std::int32_t event = machine_.actionTarget(action->name);
            // A negative target is no event, so the action changes nothing here.
            if (event < 0) {
                frame.link.action = action->next;
                continue;
            }
            PairResult nested;
            // Pushing a frame may move the vector, so the frame reference must not be used after
            // this returns false. The action stays where it is until finish applies the result.
            if (!enter(frame.current, event, nested))
                return true;
            apply(frames_.back(), nested);
        }
    }

    // A nested event's result into the frame whose action fired it, which then goes on.
    static void apply(Frame& frame, const PairResult& nested) {
        // The fired event counts itself plus what it set off. After a first nested result of 0
        // events and depth 0, a second of 3 events and depth 2 gives 1 + 1 + 3 = 5 events and
        // depth 3.
        frame.done.events =
            capped(std::uint64_t(frame.done.events) + 1 + nested.events, NestedEvents::mostEvents);
        frame.done.depth = std::max(frame.done.depth,
                                    capped(std::uint64_t(nested.depth) + 1, NestedEvents::deepest));
        frame.done.endless = frame.done.endless || nested.endless;
        // An endless run has no state after it.
        if (!nested.endless)
            frame.current = nested.after;
        frame.link.action = frame.link.action->next;
    }

    void finish() {
        // Copied before the pop, which destroys the original.
        Frame frame = frames_.back();
        frames_.pop_back();
        frame.done.after = frame.current;
        results_[frame.result] = frame.done;
        // From here on, meeting the pair again reads its stored result instead of reporting a
        // cycle.
        running_[frame.result] = notRunning;
        bool runaway = frame.done.endless || frame.done.events > NestedEvents::mostEvents ||
                       frame.done.depth > NestedEvents::deepest;
        // Only pairs that were put on the stack get an entry; pairsOf takes the transition's
        // target for the others.
        report_.stateAfter.set(std::uint32_t(frame.link.state), std::uint32_t(frame.link.event),
                               runaway ? NestedEvents::runaway : frame.current);
        // Does for the firing frame what advance does with a result it already knows, so each
        // action is stepped over once.
        if (!frames_.empty())
            apply(frames_.back(), frame.done);
    }

    // The largest value, which no position on the stack reaches.
    static constexpr std::size_t notRunning = ~std::size_t(0);

    const Machine& machine_;
    Resolver resolver_;
    PairTable ids_; // a pair's place in results_ and running_
    std::vector<PairResult> results_;
    std::vector<std::size_t> running_; // the pair's place on the stack, or notRunning
    std::vector<Frame> frames_;
    NestedEvents report_;
};

} // namespace

NestedEvents followNestedEvents(const Machine& machine) {
    return NestedFollower(machine).run();
}

const std::vector<std::pair<std::int32_t, std::int32_t>>& HandledEvents::of(std::int32_t state) {
    // The vector is reused, so the returned reference holds only until the next call.
    found_.clear();
    for (std::int32_t at = state; at != Machine::none; at = machine_.superStateOf(at))
        for (std::int32_t index = machine_.firstTransition(at);
             index < machine_.endOfTransitions(at); ++index) {
            std::int32_t event = machine_.transition(index).event;
            // Climbing starts at the state itself, so the first transition met for an event hides
            // those further up. Marking events with the state's number saves clearing the marks
            // between states, but they outlast the call, so a state is to be asked for once.
            if (seenFor_[std::size_t(event)] == state)
                continue;
            seenFor_[std::size_t(event)] = state;
            found_.emplace_back(event, index);
        }
    // Each event occurs once, so this orders the pairs by event number, whichever superstate they
    // came from.
    std::sort(found_.begin(), found_.end());
    return found_;
}

} // namespace fsm2cpp
