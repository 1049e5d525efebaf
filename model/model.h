// The state model: one record type for states, transitions and actions, four name registries,
// the FSM-wide settings, the list of top-level states and the cursors of the declarations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum NodeKind : std::int32_t {
    STATE = 0,           // concrete state without super state
    SUB_STATE = 1,       // concrete state derived from a super state
    SUPER_STATE = 2,     // abstract state without super state
    SUB_SUPER_STATE = 3, // abstract state derived from another super state
    TRANSITION = 4,
    ACTION = 5,
};

inline bool isConcrete(NodeKind kind) {
    return kind == STATE || kind == SUB_STATE;
}
inline bool isAbstract(NodeKind kind) {
    return kind == SUPER_STATE || kind == SUB_SUPER_STATE;
}

// One record for all six kinds. The texts point at names owned by the registries, which keep
// every name once for the life of the process.
struct FsmNode {
    FsmNode* next = nullptr; // the following node of the list that holds this one
    NodeKind kind = STATE;
    std::string_view name;       // a state's own name; for a TRANSITION its next state
    std::string_view eventName;  // TRANSITION: the event
    std::string_view actionName; // ACTION: the action
    std::string_view superName;  // SUB_STATE, SUB_SUPER_STATE: the super state
    FsmNode* subStates = nullptr;
    FsmNode* transitions = nullptr;
    FsmNode* actions = nullptr;
};

struct NameEntry {
    NameEntry* next = nullptr;
    FsmNode* node = nullptr; // the state bound to the name, or none while unbound
    std::string name;
    int firstLine = 0; // the input line on which the name was first registered
};

// A list of names, newest first, each name once. The index beside the list finds an entry
// without walking it; the list alone gives the order.
class NameRegistry {
  public:
    NameEntry* first() const { return first_; }
    NameEntry* find(std::string_view name) const;
    // Adds the name at the head when it is new; binds the entry to the node when one is given
    // and the entry is unbound. Returns the entry.
    NameEntry* registerName(std::string_view name, FsmNode* node);
    // Registers the name as registerName(name, nullptr) does and returns the registry's copy of
    // it, which lives as long as the registry. The copies of all names lie close together, so
    // that records which refer to many names reach them within the cache.
    std::string_view registerText(std::string_view name);

  private:
    // One slot of the index, which is an open-addressing table with linear probing, a power of
    // two in size and at most half full. A slot points at the registry's copy of its name, so
    // that a look-up reads the slot and that copy and nothing else; the hash bits and the
    // length let most probes skip the copy too.
    struct Slot {
        const char* text = nullptr; // none: the slot is free
        std::uint32_t hash = 0;     // the high half of the name's hash
        std::uint32_t length = 0;   // names are far shorter than four gigabytes
    };

    // The slot that holds the name, or the free slot where it would go.
    std::size_t slotFor(std::string_view name, std::uint32_t hash) const;
    // Puts a new entry for the name into the free slot and returns the slot's text.
    const char* add(std::size_t slot, std::string_view name, std::uint32_t hash, FsmNode* node);
    NameEntry* entryOf(const Slot& slot) const;
    void growIndex(); // doubles the index
    const char* copyText(std::string_view name, std::uint32_t entry);

    NameEntry* first_ = nullptr;
    std::deque<NameEntry> entries_; // in order of registration; a deque never moves them
    std::vector<Slot> slots_ = std::vector<Slot>(8);
    // The names again, packed in text blocks of their own, each after the place of its entry in
    // entries_ (32 bits: four billion entries would take far more memory than there is). The
    // look-ups compare against these and never touch the entries, which are many times larger.
    std::vector<std::unique_ptr<char[]>> textBlocks_;
    char* textFree_ = nullptr;
    std::size_t textLeftInBlock_ = 0;
};

class StateModel {
  public:
    // FSM-wide settings.
    std::string fsmName;
    std::string contextName;
    std::string initialStateName;
    int hasInitialState = 0;
    std::string versionText = "No Version.";

    NameRegistry eventNames;
    NameRegistry stateNames;
    NameRegistry actionNames;
    NameRegistry headerNames;

    FsmNode* topStates = nullptr;

    // Where the description currently stands.
    FsmNode* currentState = nullptr;
    FsmNode* currentTransition = nullptr;
    FsmNode* lastAction = nullptr;

    // The state bound to the name, or none when the name is unknown or unbound.
    FsmNode* findState(std::string_view name) const;

    void setInitialState(std::string_view name);
    void addHeader(std::string_view name);

    void declareState(std::string_view name);
    void declareSubState(std::string_view name, std::string_view superName);
    void declareSuperState(std::string_view name);
    void declareSubSuperState(std::string_view name, std::string_view superName);
    void addTransition(std::string_view eventName, std::string_view nextStateName);
    void addAction(std::string_view actionName);

    void checkNotSuperState(std::string_view name) const;
    void checkNotConcreteState(std::string_view name) const;

  private:
    FsmNode* newNode(NodeKind kind);
    FsmNode* newState(NameEntry& entry, NodeKind kind);
    FsmNode* declareTopState(std::string_view name, NodeKind kind);
    FsmNode* declareDerivedState(std::string_view name, std::string_view superName, NodeKind kind);
    void makeCurrent(FsmNode* state);

    // The names bound to super states. Every transition checks that its target is none of
    // them; this set is small, where the states' own records are spread over all the nodes.
    NameRegistry superStateNames_;

    // Nodes are taken in blocks and live until the process ends. They need no destructor.
    struct NodeBlockRelease {
        std::size_t size = 0;
        bool mapped = false; // mapped from the system in one piece, not taken from the heap
        void operator()(char* block) const;
    };
    using NodeBlock = std::unique_ptr<char, NodeBlockRelease>;
    static NodeBlock allocateNodeBlock(std::size_t size);
    std::vector<NodeBlock> nodeBlocks_;
    std::size_t nodesInBlock_ = 0;
    std::size_t nodesLeftInBlock_ = 0;
};

// Calls visit for every state below first, depth first: a state, its whole subtree, then the
// state after it in its list. Iterative, so neither long lists nor deep nesting use the stack.
template <typename Visit> void forEachStateDepthFirst(const FsmNode* first, Visit visit) {
    std::vector<const FsmNode*> resumeAfterSubtree;
    const FsmNode* state = first;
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

// The oldest entry of stateNames that no declaration has bound, or none.
const NameEntry* firstUndeclaredState(const StateModel& model);

// Ends the process with "not defined" for the first state name, used by Initial or as a next
// state, that the description never declares, at the line of its first mention.
void requireDeclaredStates(const StateModel& model);

// The state the generated FSM starts in: the Initial name when there is one, otherwise the
// concrete state whose name the description mentions first; empty when there is neither.
std::string_view startingStateName(const StateModel& model);
