#include "model/model.h"

#include "driver/diagnostics.h"

NameEntry* NameRegistry::find(std::string_view name) const {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : found->second.get();
}

NameEntry* NameRegistry::registerName(std::string_view name, FsmNode* node) {
    NameEntry* entry = find(name);
    if (entry == nullptr) {
        auto owned = std::make_unique<NameEntry>();
        entry = owned.get();
        entry->name.assign(name.data(), name.size());
        entry->node = node;
        entry->firstLine = lineNumber;
        entry->next = first_;
        first_ = entry;
        // The key views the entry's own copy, which never moves.
        index_.emplace(std::string_view(entry->name), std::move(owned));
    } else if (node != nullptr && entry->node == nullptr) {
        entry->node = node;
    }
    return entry;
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

FsmNode* StateModel::newNode(NodeKind kind) {
    constexpr std::size_t nodesPerBlock = 4096;
    if (nodesLeftInBlock_ == 0) {
        nodeBlocks_.emplace_back(new FsmNode[nodesPerBlock]);
        nodesLeftInBlock_ = nodesPerBlock;
    }
    FsmNode* node = &nodeBlocks_.back()[nodesPerBlock - nodesLeftInBlock_];
    --nodesLeftInBlock_;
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
