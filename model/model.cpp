/*
 * Keeps one entry for each name of a registry and answers questions about the finished model.
 * Registering a name probes the hash table first; a new name gets an entry in the registry's
 * arena, goes to the head of the newest-first list and then into the table, which doubles when
 * more than half full. The model's queries either probe that table or walk that list from newest
 * to oldest.
 */
#include "model/model.h"

#include "source/short_text.h"

namespace fsm2cpp {

// Names are short: eight bytes at a time, each mixed in with one multiplication, the last
// piece the name's last eight bytes (overlapping the piece before it), and a final mix that
// spreads every byte over the low bits that the index uses.
std::uint32_t nameHash(std::string_view name) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const char* text = name.data();
    std::size_t size = name.size();
    std::uint64_t hash = size * multiplier;
    if (size <= 8) {
        hash = (hash ^ shortText::upToEight(text, size)) * multiplier;
    } else {
        // The strict comparison leaves the last bytes to the load after the loop: 16 bytes load at
        // 0 and then 8, 9 bytes at 0 and then 1.
        for (std::size_t offset = 0; offset + 8 < size; offset += 8)
            hash = (hash ^ shortText::load<std::uint64_t>(text + offset)) * multiplier;
        hash = (hash ^ shortText::load<std::uint64_t>(text + size - 8)) * multiplier;
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

// The probe ends because insert keeps at least half the slots free; an absent name yields the free
// slot where it belongs.
std::size_t NameIndex::slotFor(std::string_view name, std::uint32_t hash) const {
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
        const Slot& slot = slots_[i];
        if (slot.entry == nullptr ||
            (slot.hash == hash && slot.length == name.size() &&
             shortText::equal(slot.entry->name().data(), name.data(), name.size())))
            return i;
    }
}

void NameIndex::insert(NameEntry* entry) {
    slots_[slotFor(entry->name(), entry->hash)] = {entry, entry->hash, entry->length};
    // Eight slots hold four names; the fifth makes 10 > 8 and doubles the table, so its size stays
    // a power of two, as mask() requires.
    if (2 * ++size_ > slots_.size())
        grow();
}

void NameIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot());
    for (const Slot& slot : old) {
        if (slot.entry == nullptr)
            continue;
        // The old names are distinct, so the first free slot will do without comparing.
        std::size_t i = slot.hash & mask();
        while (slots_[i].entry != nullptr)
            i = (i + 1) & mask();
        slots_[i] = slot;
    }
}

NameEntry* NameRegistry::registerName(std::string_view name, std::uint32_t hash, int line,
                                      const SourcePlace& place) {
    if (NameEntry* found = index_.find(name, hash))
        return found;
    void* memory = arena_.allocate(sizeof(NameEntry) + name.size(), alignof(NameEntry));
    auto* entry = new (memory) NameEntry;
    name.copy(reinterpret_cast<char*>(entry + 1), name.size());
    // The insertion below reads the hash, the length and the text, so they are filled in first.
    entry->hash = hash;
    entry->length = static_cast<std::uint32_t>(name.size());
    entry->firstLine = line;
    entry->firstPlace = place;
    entry->next = first_;
    first_ = entry;
    ++size_;
    index_.insert(entry);
    return entry;
}

State* StateModel::findState(std::string_view name) const {
    NameEntry* entry = stateNames.find(name);
    return entry == nullptr ? nullptr : entry->state;
}

// stateNames is newest first; the result is oldest first.
std::vector<const NameEntry*> undeclaredStates(const StateModel& model) {
    std::vector<const NameEntry*> undeclared;
    for (const NameEntry* entry = model.stateNames.first(); entry != nullptr; entry = entry->next)
        if (entry->state == nullptr)
            undeclared.push_back(entry);
    return {undeclared.rbegin(), undeclared.rend()};
}

std::string_view startingStateName(const StateModel& model) {
    if (model.hasInitialState)
        return model.initialStateName;
    std::string_view oldestConcrete;
    // Each match overwrites a newer one, so the last left is the oldest.
    for (const NameEntry* entry = model.stateNames.first(); entry != nullptr; entry = entry->next)
        if (entry->state != nullptr && isConcrete(entry->state->kind))
            oldestConcrete = entry->name();
    return oldestConcrete;
}

} // namespace fsm2cpp
