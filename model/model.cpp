#include "model/model.h"

#include <cstring>

namespace fsm2cpp {

namespace {

template <typename Number> std::uint64_t load(const char* text) {
    Number value;
    std::memcpy(&value, text, sizeof value);
    return value;
}

// Up to eight bytes as one number, read in at most two pieces that may overlap.
std::uint64_t shortPiece(const char* text, std::size_t size) {
    if (size >= 4)
        return load<std::uint32_t>(text) << 32 | load<std::uint32_t>(text + size - 4);
    if (size > 0)
        return std::uint64_t(std::uint8_t(text[0])) << 16 |
               std::uint64_t(std::uint8_t(text[size / 2])) << 8 | std::uint8_t(text[size - 1]);
    return 0;
}

// Whether the texts at a and b, both size bytes long, are the same; short ones are compared
// in at most two pieces, which may overlap.
bool sameText(const char* a, const char* b, std::size_t size) {
    if (size >= 8 && size <= 16)
        return load<std::uint64_t>(a) == load<std::uint64_t>(b) &&
               load<std::uint64_t>(a + size - 8) == load<std::uint64_t>(b + size - 8);
    if (size < 8)
        return shortPiece(a, size) == shortPiece(b, size);
    return std::memcmp(a, b, size) == 0;
}

} // namespace

// Names are short: eight bytes at a time, each mixed in with one multiplication, the last
// piece the name's last eight bytes (overlapping the piece before it), and a final mix that
// spreads every byte over the low bits that the index uses.
std::uint32_t nameHash(std::string_view name) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const char* text = name.data();
    std::size_t size = name.size();
    std::uint64_t hash = size * multiplier;
    if (size <= 8) {
        hash = (hash ^ shortPiece(text, size)) * multiplier;
    } else {
        for (std::size_t offset = 0; offset + 8 < size; offset += 8)
            hash = (hash ^ load<std::uint64_t>(text + offset)) * multiplier;
        hash = (hash ^ load<std::uint64_t>(text + size - 8)) * multiplier;
    }
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t NameIndex::slotFor(std::string_view name, std::uint32_t hash) const {
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
        const Slot& slot = slots_[i];
        if (slot.entry == nullptr ||
            (slot.hash == hash && slot.length == name.size() &&
             sameText(slot.entry->name().data(), name.data(), name.size())))
            return i;
    }
}

void NameIndex::insert(NameEntry* entry) {
    slots_[slotFor(entry->name(), entry->hash)] = {entry, entry->hash, entry->length};
    if (2 * ++size_ > slots_.size())
        grow();
}

void NameIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot());
    for (const Slot& slot : old) {
        if (slot.entry == nullptr)
            continue;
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
    for (const NameEntry* entry = model.stateNames.first(); entry != nullptr; entry = entry->next)
        if (entry->state != nullptr && isConcrete(entry->state->kind))
            oldestConcrete = entry->name();
    return oldestConcrete;
}

} // namespace fsm2cpp
