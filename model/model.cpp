#include "model/model.h"

#include "driver/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace {

// The hash folded to 32 bits: its bits pick the slot, and the slot keeps it. Widening first keeps
// the shift defined where size_t has 32 bits.
std::uint32_t hashOf(std::string_view name) {
    std::uint64_t hash = std::hash<std::string_view>()(name);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

} // namespace

std::size_t NameRegistry::slotFor(std::string_view name, std::uint32_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.text == nullptr ||
            (slot.hash == hash && std::string_view(slot.text, slot.length) == name))
            return i;
    }
}

// The place of the entry is kept just before the text.
NameEntry* NameRegistry::entryOf(const Slot& slot) const {
    std::uint32_t entry;
    std::memcpy(&entry, slot.text - sizeof entry, sizeof entry);
    return const_cast<NameEntry*>(&entries_[entry]);
}

NameEntry* NameRegistry::find(std::string_view name) const {
    const Slot& slot = slots_[slotFor(name, hashOf(name))];
    return slot.text == nullptr ? nullptr : entryOf(slot);
}

const char* NameRegistry::copyText(std::string_view name, std::uint32_t entry) {
    constexpr std::size_t textBlockSize = 1 << 16;
    std::size_t size = sizeof entry + name.size();
    if (size > textLeftInBlock_) {
        // A name longer than a block gets a block of its own.
        std::size_t blockSize = std::max(size, textBlockSize);
        textBlocks_.emplace_back(new char[blockSize]);
        textFree_ = textBlocks_.back().get();
        textLeftInBlock_ = blockSize;
    }
    std::memcpy(textFree_, &entry, sizeof entry);
    char* text = textFree_ + sizeof entry;
    name.copy(text, name.size());
    textFree_ += size;
    textLeftInBlock_ -= size;
    return text;
}

void NameRegistry::growIndex() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot());
    std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.text == nullptr)
            continue;
        std::size_t i = slot.hash & mask;
        while (slots_[i].text != nullptr)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

const char* NameRegistry::add(std::size_t slot, std::string_view name, std::uint32_t hash,
                              FsmNode* node) {
    std::uint32_t place = static_cast<std::uint32_t>(entries_.size());
    NameEntry& entry = entries_.emplace_back();
    entry.name.assign(name.data(), name.size());
    entry.node = node;
    entry.firstLine = lineNumber;
    entry.next = first_;
    first_ = &entry;
    const char* text = copyText(name, place);
    slots_[slot] = Slot{text, hash, static_cast<std::uint32_t>(name.size())};
    if (2 * entries_.size() > slots_.size())
        growIndex();
    return text;
}

NameEntry* NameRegistry::registerName(std::string_view name, FsmNode* node) {
    std::uint32_t hash = hashOf(name);
    std::size_t slot = slotFor(name, hash);
    if (slots_[slot].text == nullptr) {
        add(slot, name, hash, node);
        return first_; // the new entry heads the list
    }
    NameEntry* entry = entryOf(slots_[slot]);
    if (node != nullptr && entry->node == nullptr)
        entry->node = node;
    return entry;
}

std::string_view NameRegistry::registerText(std::string_view name) {
    std::uint32_t hash = hashOf(name);
    std::size_t slot = slotFor(name, hash);
    if (slots_[slot].text == nullptr)
        return std::string_view(add(slot, name, hash, nullptr), name.size());
    return std::string_view(slots_[slot].text, name.size());
}

FsmNode* StateModel::findState(std::string_view name) const {
    NameEntry* entry = stateNames.find(name);
    return entry == nullptr ? nullptr : entry->node;
}

void StateModel::setInitialState(std::string_view name) {
    initialStateName.assign(name.data(), name.size());
    hasInitialState = 1;
    stateNames.registerName(name, nullptr);
}

void StateModel::addHeader(std::string_view name) {
    headerNames.registerName(name, nullptr);
}

// Node blocks are freed without running destructors, which nodes therefore must not need.
static_assert(std::is_trivially_destructible_v<FsmNode>);

// A large block is mapped with all its pages at once: a large description takes hundreds of
// megabytes of nodes, and faulting them in page by page as the nodes are made cost a tenth of the
// run. Should the mapping fail, the heap is tried, which reports memory exhaustion as usual.
StateModel::NodeBlock StateModel::allocateNodeBlock(std::size_t size) {
#ifdef MAP_POPULATE
    constexpr std::size_t largeBlock = std::size_t(256) << 10;
    if (size >= largeBlock) {
        void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (block != MAP_FAILED)
            return NodeBlock(static_cast<char*>(block), NodeBlockRelease{size, true});
    }
#endif
    return NodeBlock(new char[size], NodeBlockRelease{size, false});
}

void StateModel::NodeBlockRelease::operator()(char* block) const {
#ifdef MAP_POPULATE
    if (mapped) {
        munmap(block, size);
        return;
    }
#endif
    delete[] block;
}

FsmNode* StateModel::newNode(NodeKind kind) {
    if (nodesLeftInBlock_ == 0) {
        // Blocks grow from 64 nodes to 4096, so that a small machine does not pay for a large
        // block that it never fills. A block is raw memory: each node is made where it is
        // taken, so that the block is written once, not once ahead and again in use.
        nodesInBlock_ = nodesInBlock_ == 0 ? 64 : std::min<std::size_t>(4096, 2 * nodesInBlock_);
        nodeBlocks_.push_back(allocateNodeBlock(nodesInBlock_ * sizeof(FsmNode)));
        nodesLeftInBlock_ = nodesInBlock_;
    }
    // Nodes are taken from the end of the block toward its start. Every list grows at its head
    // but one and is walked newest first, so the writers then read the nodes upward through
    // memory, which the processor fetches ahead, instead of downward by uneven steps.
    --nodesLeftInBlock_;
    void* place = nodeBlocks_.back().get() + nodesLeftInBlock_ * sizeof(FsmNode);
    FsmNode* node = new (place) FsmNode;
    node->kind = kind;
    return node;
}

// stateNames is newest first, so the last match of a walk is the oldest.
const NameEntry* firstUndeclaredState(const StateModel& model) {
    const NameEntry* oldest = nullptr;
    for (const NameEntry* entry = model.stateNames.first(); entry != nullptr; entry = entry->next)
        if (entry->node == nullptr)
            oldest = entry;
    return oldest;
}

std::string_view startingStateName(const StateModel& model) {
    if (model.hasInitialState)
        return model.initialStateName;
    std::string_view oldestConcrete;
    for (const NameEntry* entry = model.stateNames.first(); entry != nullptr; entry = entry->next)
        if (entry->node != nullptr && isConcrete(entry->node->kind))
            oldestConcrete = entry->node->name;
    return oldestConcrete;
}
