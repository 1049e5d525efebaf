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

std::uint64_t mixed(std::uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return key;
}

} // namespace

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

void PairTable::set(std::uint32_t first, std::uint32_t second, std::int32_t value) {
    std::uint64_t key = keyOf(first, second);
    Slot& slot = slots_[slotOf(key)];
    if (slot.value == absent) {
        slot.key = key;
        ++size_;
    }
    slot.value = value;
    if (size_ * 2 > slots_.size())
        grow();
}

void PairTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.value != absent)
            slots_[slotOf(slot.key)] = slot;
}

Machine::Machine(const StateModel& model) : model_(&model) {
    for (const NameEntry* entry : oldestFirst(model.stateNames)) {
        if (entry->state == nullptr)
            continue;
        stateNumbers_.emplace(entry->state, std::int32_t(states_.size()));
        states_.push_back({entry->state, none, {}});
    }
    events_ = oldestFirst(model.eventNames);
    for (std::size_t i = 0; i < events_.size(); ++i)
        eventNumbers_.emplace(events_[i], std::int32_t(i));

    for (std::int32_t number = 0; number < stateCount(); ++number) {
        StateEntry& entry = states_[number];
        if (entry.record->superState != nullptr) {
            auto superState = stateNumbers_.find(entry.record->superState);
            if (superState != stateNumbers_.end())
                entry.superState = superState->second;
            else
                valid_ = false;
        }
        for (const Transition* record = entry.record->transitions; record != nullptr;
             record = record->next) {
            auto event = eventNumbers_.find(record->event);
            if (event == eventNumbers_.end()) {
                valid_ = false;
                continue;
            }
            MachineTransition transition;
            transition.owner = number;
            transition.event = event->second;
            transition.record = record;
            auto target = stateNumbers_.find(record->target ? record->target->state : nullptr);
            if (target != stateNumbers_.end() && isConcreteState(target->second))
                transition.target = target->second;
            else
                valid_ = false;
            auto index = std::int32_t(transitions_.size());
            if (ownTransition(number, transition.event) != none)
                valid_ = false;
            else
                own_.set(std::uint32_t(number), std::uint32_t(transition.event), index);
            entry.transitions.push_back(index);
            transitions_.push_back(transition);
        }
    }
    start_ = findState(startingStateName(model));
    if (start_ == none || !isConcreteState(start_)) {
        start_ = none;
        valid_ = false;
    }
}

std::int32_t Machine::findState(std::string_view name) const {
    const State* state = model_->findState(name);
    auto found = stateNumbers_.find(state);
    return found == stateNumbers_.end() ? none : found->second;
}

std::int32_t Machine::findEvent(std::string_view name) const {
    const NameEntry* entry = model_->eventNames.find(name);
    auto found = eventNumbers_.find(entry);
    return found == eventNumbers_.end() ? none : found->second;
}

std::int32_t Resolver::resolve(const Machine& machine, std::int32_t state, std::int32_t event) {
    passed_.clear();
    std::int32_t found = Machine::none;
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
    for (std::int32_t at : passed_)
        resolved_.set(std::uint32_t(at), std::uint32_t(event), found);
    return found;
}

} // namespace fsm2cpp
