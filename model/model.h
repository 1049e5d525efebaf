// The state model: a record for each state, transition and action, four name registries, the
// FSM-wide settings and the list of top-level states. Everything lives in the model's arena and
// goes with the model; the generators only read it.
#pragma once

#include "model/arena.h"
#include "source/diagnostic.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fsm2cpp {

struct State;

// One registered name. The text follows the entry in its registry's arena; the registry's index
// and its list both refer to this one copy. What a look-up reads comes last, beside the text.
struct NameEntry {
    NameEntry* next = nullptr; // the entry registered before this one
    std::uint32_t hash = 0;
    int firstLine = 0;      // the scanner's line when the name was first registered
    SourcePlace firstPlace; // where the name was first mentioned
    std::uint32_t length = 0;
    State* state = nullptr; // stateNames: the state bound to the name, or none while unbound

    std::string_view name() const { return {reinterpret_cast<const char*>(this + 1), length}; }
};

// The hash of a name, folded to 32 bits.
std::uint32_t nameHash(std::string_view name);

// Finds entries by their names: an open-addressing table with linear probing, a power of two in
// size and at most half full. A slot keeps its entry's hash and length, so that a probe reads
// the entry only when it is very likely the one sought. It refers to entries; it owns none.
class NameIndex {
  public:
    NameEntry* find(std::string_view name, std::uint32_t hash) const {
        return slots_[slotFor(name, hash)].entry;
    }
    // Adds an entry whose name the index does not hold yet.
    void insert(NameEntry* entry);
    // Start fetching what a look-up of the hash reads: the slot where it begins, and once that
    // has arrived, the entry in it.
    void prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask()]); }
    void prefetchEntry(std::uint32_t hash) const {
        const Slot& slot = slots_[hash & mask()];
        if (slot.hash == hash && slot.entry != nullptr)
            __builtin_prefetch(slot.entry + 1);
    }

  private:
    struct Slot {
        NameEntry* entry = nullptr; // none: the slot is free
        std::uint32_t hash = 0;
        std::uint32_t length = 0;
    };
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t slotFor(std::string_view name, std::uint32_t hash) const;
    void grow();

    std::vector<Slot> slots_ = std::vector<Slot>(8);
    std::size_t size_ = 0;
};

// A list of names, newest first, each name once, with an index beside it that finds an entry
// without walking the list. The entries have an arena of their own, apart from the records that
// refer to them, so that they lie close together: a description of a million transitions looks
// up two million names and finds them in the cache.
class NameRegistry {
  public:
    NameRegistry() = default;
    NameRegistry(const NameRegistry&) = delete;
    NameRegistry& operator=(const NameRegistry&) = delete;

    const NameEntry* first() const { return first_; }
    std::size_t size() const { return size_; }
    NameEntry* find(std::string_view name) const { return index_.find(name, nameHash(name)); }
    // Adds the name at the head when it is new, noting the line and the place of this mention,
    // and returns its entry, new or found. The hash is the name's nameHash.
    NameEntry* registerName(std::string_view name, std::uint32_t hash, int line,
                            const SourcePlace& place);
    NameEntry* registerName(std::string_view name, int line, const SourcePlace& place) {
        return registerName(name, nameHash(name), line, place);
    }
    const NameIndex& index() const { return index_; }

  private:
    Arena arena_;
    NameEntry* first_ = nullptr;
    std::size_t size_ = 0;
    NameIndex index_;
};

enum StateKind : std::uint8_t {
    STATE,           // concrete state without super state
    SUB_STATE,       // concrete state derived from a super state
    SUPER_STATE,     // abstract state without super state
    SUB_SUPER_STATE, // abstract state derived from another super state
};

inline bool isConcrete(StateKind kind) {
    return kind == STATE || kind == SUB_STATE;
}
inline bool isAbstract(StateKind kind) {
    return kind == SUPER_STATE || kind == SUB_SUPER_STATE;
}

// A place on one line, for a name whose length gives its last column.
struct Mention {
    int line = 0;
    int column = 0;
};

struct Action {
    Action* next = nullptr; // the action written after this one in its transition
    const NameEntry* name = nullptr;
    Mention mention;
};

struct Transition {
    Transition* next = nullptr; // the transition written before this one in its state
    const NameEntry* event = nullptr;
    const NameEntry* target = nullptr; // the next state's name
    Action* actions = nullptr;         // in the order written
    Mention eventMention;
    Mention targetMention;
};

struct State {
    State* next = nullptr;             // the state declared before this one in the same list
    State* subStates = nullptr;        // newest first
    Transition* transitions = nullptr; // newest first; a reopened block's come before
    const NameEntry* name = nullptr;
    State* superState = nullptr; // SUB_STATE and SUB_SUPER_STATE
    StateKind kind = STATE;
    Mention headMention; // the name in the head that declared the state
};

// One header item as written, for tools that show or check the header.
struct HeaderItem {
    enum Kind { FSM_NAME, CONTEXT, INITIAL, HEADER, VERSION } kind;
    std::string text;
    SourcePlace keywordPlace; // the keyword, or the whole version line
    SourcePlace namePlace;    // the name after the keyword; empty for a version line
};

class StateModel {
  public:
    StateModel() = default;
    StateModel(const StateModel&) = delete;
    StateModel& operator=(const StateModel&) = delete;

    // FSM-wide settings.
    std::string fsmName;
    std::string contextName;
    std::string initialStateName;
    bool hasInitialState = false;
    std::string versionText = "No Version.";
    std::vector<HeaderItem> headerItems; // in the order written

    // The records. States have an arena of their own, so that the check of a transition's target
    // finds its state among the states, not among the far more numerous transitions.
    Arena stateArena;
    Arena arena; // transitions and actions
    NameRegistry eventNames;
    NameRegistry stateNames;
    NameRegistry actionNames;
    NameRegistry headerNames;

    State* topStates = nullptr; // newest first

    // The state bound to the name, or none when the name is unknown or unbound.
    State* findState(std::string_view name) const;
};

// Calls visit for every state below first, depth first: a state, its whole subtree, then the
// state after it in its list. Iterative, so neither long lists nor deep nesting use the stack.
template <typename Visit> void forEachStateDepthFirst(const State* first, Visit visit) {
    std::vector<const State*> resumeAfterSubtree;
    const State* state = first;
    while (state != nullptr) {
        visit(*state);
        if (state->subStates != nullptr) {
            if (state->next != nullptr)
                resumeAfterSubtree.push_back(state->next);
            state = state->subStates;
        } else if (state->next != nullptr) {
            state = state->next;
        } else if (!resumeAfterSubtree.empty()) {
            state = resumeAfterSubtree.back();
            resumeAfterSubtree.pop_back();
        } else {
            state = nullptr;
        }
    }
}

// The state names, used by Initial or as a next state, that no head declares, in the order
// the description first mentions them.
std::vector<const NameEntry*> undeclaredStates(const StateModel& model);

// The state the generated FSM starts in: the Initial name when there is one, otherwise the
// concrete state whose name the description mentions first; empty when there is neither.
std::string_view startingStateName(const StateModel& model);

// The place of a mention of the entry's name.
inline SourcePlace placeOf(const Mention& mention, const NameEntry& name) {
    return {mention.line, mention.column, mention.column + int(name.length) - 1};
}

} // namespace fsm2cpp
