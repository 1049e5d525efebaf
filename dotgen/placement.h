// What both drawing writers read off the model: its lists in the order the description wrote
// them, its states placed depth first, and the text that labels a transition; and the small
// text helpers both use.
#pragma once

#include "model/model.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fsm2cpp {

// A list of the model, which grows at its head, in the order the description wrote it.
template <typename Record> std::vector<const Record*> inWrittenOrder(const Record* first) {
    std::vector<const Record*> records;
    for (const Record* record = first; record != nullptr; record = record->next)
        records.push_back(record);
    std::reverse(records.begin(), records.end());
    return records;
}

bool isAsciiLetter(char c);
bool isAsciiDigit(char c);
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase);

// Deep nesting indents no further than 32 levels, so that the text stays linear in the machine.
std::string indentation(std::size_t level);

// "event / action1, action2", or the event alone when the transition has no actions.
std::string transitionLabel(const Transition& transition);

constexpr std::size_t noSuperState = static_cast<std::size_t>(-1);

// One state in drawing order: depth first, every list in the order declared, so that the
// subtree of a super state is the run of states after it up to subtreeEnd.
struct PlacedState {
    const State* state;
    std::size_t depth;      // the number of super states around it
    std::size_t subtreeEnd; // one past the last state of its subtree
    std::size_t parent;     // the place of its super state, or noSuperState
};

class Placement {
  public:
    explicit Placement(const StateModel& model);

    const std::vector<PlacedState>& states() const { return placed_; }
    const PlacedState& operator[](std::size_t place) const { return placed_[place]; }
    std::size_t size() const { return placed_.size(); }
    // The place of a declared state.
    std::size_t placeOf(std::string_view stateName) const;
    // Whether the state at place lies in the subtree of the super state at superPlace.
    bool inside(std::size_t place, std::size_t superPlace) const {
        return place > superPlace && place < placed_[superPlace].subtreeEnd;
    }

  private:
    const StateModel& model_;
    std::vector<PlacedState> placed_;
    std::unordered_map<const State*, std::size_t> index_;
};

// Each placed state's id in a diagram's text: its name when the format takes it as it is
// (isPlainId), else an alias, "s" and the state's place made longer with "_" while a state of
// the machine bears that name, so that it can never stand for another state.
std::vector<std::string> diagramIds(const Placement& placed, bool (*isPlainId)(std::string_view));

} // namespace fsm2cpp
