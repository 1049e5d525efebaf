// The states in drawing order, found without recursion, so that neither long lists nor deep
// nesting use the stack.
#include "dotgen/placement.h"

#include <unordered_set>

namespace fsm2cpp {

// Compares plain ranges, so the answer does not depend on the locale, and a byte outside ASCII is
// no letter even where char is signed.
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds only text: lowerCase must already be in lower case, since a capital in it matches nothing.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

std::string indentation(std::size_t level) {
    constexpr std::size_t deepest = 32;
    return std::string(2 * std::min(level, deepest), ' ');
}

std::string transitionLabel(const Transition& transition) {
    std::string label(transition.event->name());
    const char* separator = " / ";
    for (const Action* action = transition.actions; action != nullptr; action = action->next) {
        label += separator;
        label += action->name->name();
        separator = ", ";
    }
    return label;
}

Placement::Placement(const StateModel& model) : model_(model) {
    struct Level {
        std::vector<const State*> states;
        std::size_t next;
        std::size_t owner; // the super state whose sub states these are
    };
    std::vector<Level> levels;
    levels.push_back({inWrittenOrder(model.topStates), 0, noSuperState});
    while (!levels.empty()) {
        // This reference is good only until the push_back at the end of the loop body, which may
        // move the levels; read nothing through it after that.
        Level& level = levels.back();
        if (level.next == level.states.size()) {
            if (level.owner != noSuperState)
                placed_[level.owner].subtreeEnd = placed_.size();
            levels.pop_back();
            continue;
        }
        const State* state = level.states[level.next++];
        std::size_t place = placed_.size();
        // The end set here is final for a state without sub states.
        placed_.push_back({state, levels.size() - 1, place + 1, level.owner});
        index_.emplace(state, place);
        if (state->subStates != nullptr)
            levels.push_back({inWrittenOrder(state->subStates), 0, place});
    }
}

// The index is keyed by the state's address; at throws std::out_of_range for a pointer that was
// not placed.
std::size_t Placement::placeOf(std::string_view stateName) const {
    return index_.at(model_.findState(stateName));
}

std::vector<std::string> diagramIds(const Placement& placed, bool (*isPlainId)(std::string_view)) {
    // Collects every name first, since an alias could also clash with a state placed later.
    std::unordered_set<std::string_view> names;
    for (const PlacedState& state : placed.states())
        names.insert(state.state->name->name());
    std::vector<std::string> ids;
    ids.reserve(placed.size());
    for (std::size_t place = 0; place < placed.size(); ++place) {
        std::string_view name = placed[place].state->name->name();
        if (isPlainId(name)) {
            ids.emplace_back(name);
            continue;
        }
        // Place 0 gives "s1", or "s1_" if a state is called s1. Two aliases cannot meet, as their
        // numbers differ.
        std::string alias = "s" + std::to_string(place + 1);
        while (names.count(alias) != 0)
            alias += '_';
        ids.push_back(alias);
    }
    return ids;
}

} // namespace fsm2cpp
