/*
 * Numbers a model's states and events from zero and lays the transitions in one array, state after
 * state, so that stepping works on numbers instead of the model's linked lists. PairTable does the
 * hashing, both from addresses to numbers and from state and event to transition. The constructor
 * numbers every state and event before it reads a transition, since a target or super state may
 * come later in the order. Resolver then climbs the super states of a finished machine and keeps
 * the answers.
 */
#include "sim/machine.h"

#include <algorithm>

namespace fsm2cpp {

namespace {

// A registry's entries oldest first, the order in which the description names them.
std::vector<const NameEntry*> oldestFirst(const NameRegistry& registry) {
    std::vector<const NameEntry*> entries;
    entries.reserve(registry.size());
    for (const NameEntry* entry = registry.first(); entry != nullptr; entry = entry->next)
        entries.push_back(entry);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// A slot is picked by the key's low bits, while the pair's first number sits in the upper 32, so
// the shifts fold high bits down. Without them (1, 5) and (2, 5) would start at the same slot.
std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return key;
}

} // namespace

// Gives the slot that holds the key, or else the free one where it belongs. The size is 16 or a
// doubling of it, so size - 1 works as a mask, and the probe ends because set keeps at least half
// of the slots free.
std::size_t PairTable::slotOf(std::uint64_t key) const {
    std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::size_t(mixed(key)) & mask;
    while (slots_[slot].value != absent && slots_[slot].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

std::int32_t PairTable::find(std::uint32_t first, std::uint32_t second) const {
    return slots_[slotOf(keyOf(first, second))].value;
}

// The value must not be absent, which marks a free slot. Machine::none is a different number and
// can be stored.
void PairTable::set(std::uint32_t first, std::uint32_t second, std::int32_t value) {
    std::uint64_t key = keyOf(first, second);
    Slot& slot = slots_[slotOf(key)];
    if (slot.value == absent) {
        slot.key = key;
        ++size_;
    }
    slot.value = value;
    // Growing comes last because it replaces the array that slot refers to. With 16 slots the
    // ninth pair triggers it, as 18 > 16.
    if (size_ * 2 > slots_.size())
        grow();
}

// Only enlarges: 10 pairs ask for 22 slots, so 16 becomes 32.
void PairTable::reserve(std::size_t count) {
    std::size_t size = slots_.size();
    while (size < count * 2 + 2)
        size *= 2;
    if (size == slots_.size())
        return;
    std::vector<Slot> old(size);
    old.swap(slots_);
    // The mask changes with the size, so each pair must be placed anew; size_ stays, as no pair is
    // added.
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
        if (entry->state == nullptr)
            continue;
        // The number is taken before the push, so it equals the entry's index in states_.
        setNumber(stateNumbers_, entry->state, std::int32_t(states_.size()));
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

    for (std::int32_t number = 0; number < stateCount(); ++number) {
        StateEntry& entry = states_[number];
        if (entry.record->superState != nullptr) {
            entry.superState = numberOf(entry.record->superState);
            valid_ = valid_ && entry.superState != none;
        }
        entry.first = std::int32_t(transitions_.size());
        for (const Transition* record = entry.record->transitions; record != nullptr;
             record = record->next) {
            std::int32_t event = findNumber(eventNumbers_, record->event);
            // A record without a numbered event is left out of the array; building goes on, but
            // the machine is invalid.
            if (record->event == nullptr || event == PairTable::absent) {
                valid_ = false;
                continue;
            }
            MachineTransition transition;
            transition.owner = number;
            transition.event = event;
            transition.record = record;
            transition.target = numberOf(record->target ? record->target->state : nullptr);
            // Such a transition stays in the state's range with target none, so a caller must
            // check valid() before following targets.
            if (transition.target == none || !isConcreteState(transition.target)) {
                transition.target = none;
                valid_ = false;
            }
            auto index = std::int32_t(transitions_.size());
            // The first record in the list keeps the table entry; a second one on the same event
            // still enters the array, but ownTransition does not return it.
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

// Turns both a null state and PairTable's absent (-2) into none (-1), so that callers test for one
// value.
std::int32_t Machine::numberOf(const State* state) const {
    std::int32_t number = state == nullptr ? PairTable::absent : findNumber(stateNumbers_, state);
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

bool hasConcreteTargets(const StateModel& model) {
    bool concrete = true;
    forEachStateDepthFirst(model.topStates, [&](const State& state) {
        for (const Transition* record = state.transitions; record; record = record->next) {
            const State* target = record->target ? record->target->state : nullptr;
            // Once false, the result stays false for the rest of the walk. The null test must come
            // before the read of kind.
            concrete = concrete && record->event != nullptr && target != nullptr &&
                       isConcrete(target->kind);
        }
    });
    const State* start = model.findState(startingStateName(model));
    return concrete && start != nullptr && isConcrete(start->kind);
}

// Needs a machine built with its lookup table, and the same machine on every call, because the
// stored answers are keyed by numbers alone.
std::int32_t Resolver::resolve(const Machine& machine, std::int32_t state, std::int32_t event) {
    passed_.clear();
    std::int32_t found = Machine::none;
    for (std::int32_t at = state; at != Machine::none; at = machine.superStateOf(at)) {
        std::int32_t own = machine.ownTransition(at, event);
        if (own != Machine::none) {
            found = own;
            break;
        }
        // A stored none differs from absent, so an event that nobody handles is remembered too and
        // ends the climb here.
        std::int32_t known = resolved_.find(std::uint32_t(at), std::uint32_t(event));
        if (known != PairTable::absent) {
            found = known;
            break;
        }
        passed_.push_back(at);
    }
    // If state 5 lies in 3 and 3 in 1, and only 1 has a transition, number 7, then 7 is stored for
    // 5 and 3. State 1 needs no entry, as its own table answers first.
    for (std::int32_t at : passed_)
        resolved_.set(std::uint32_t(at), std::uint32_t(event), found);
    return found;
}

} // namespace fsm2cpp
