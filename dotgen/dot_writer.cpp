// The DOT writer. The states are placed first, in drawing order, so that every edge knows which
// node stands for its ends and whether it crosses a cluster's border; the text then reads top to
// bottom as written: the graph's settings, the states, the start arrow, the transitions.
#include "dotgen/dot_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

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

// DOT reads letters, digits and "_", not led by a digit, as a bare ID, except for its keywords,
// which it knows whatever their case.
constexpr std::string_view dotKeywords[] = {"node",    "edge",     "graph",
                                            "digraph", "subgraph", "strict"};

bool isBareId(std::string_view id) {
    if (id.empty() || isAsciiDigit(id[0]))
        return false;
    for (char c : id)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return false;
    for (std::string_view keyword : dotKeywords)
        if (equalsIgnoringCase(id, keyword))
            return false;
    return true;
}

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

// A name as DOT reads it: bare when it can be, quoted otherwise (a state name with "." in it,
// or one spelled like a keyword).
std::string dotId(std::string_view name) {
    return isBareId(name) ? std::string(name) : quoted(name);
}

std::string clusterId(const State& superState) {
    return dotId("cluster_" + std::string(superState.name->name()));
}

// Deep nesting indents no further than this, so that the text stays linear in the machine.
std::string indentation(std::size_t level) {
    constexpr std::size_t deepest = 32;
    return std::string(2 * std::min(level, deepest), ' ');
}

// A list of the model, which grows at its head, in the order the description wrote it.
template <typename Record> std::vector<const Record*> inWrittenOrder(const Record* first) {
    std::vector<const Record*> nodes;
    for (const Record* node = first; node != nullptr; node = node->next)
        nodes.push_back(node);
    std::reverse(nodes.begin(), nodes.end());
    return nodes;
}

// "event / action1, action2", or the event alone when the transition has no actions.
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

// One state in drawing order: depth first, every list in the order declared, so that the
// subtree of a super state is the run of states after it up to subtreeEnd.
struct PlacedState {
    const State* state;
    std::size_t depth;      // the number of clusters around it
    std::size_t subtreeEnd; // one past the last state of its subtree
    // A super state gets a point of its own inside its cluster when the cluster would otherwise
    // be empty, or when one of its transitions leads into the cluster: DOT cannot start such an
    // edge at the cluster's border, so it starts at the point.
    bool ownPoint = false;
    std::size_t drawnBy = 0; // the state whose node an edge to or from this state uses
};

class Drawing {
  public:
    explicit Drawing(const StateModel& model) : model_(model) {
        placeStates();
        chooseNodes();
    }

    std::string text() const;

  private:
    void placeStates();
    void chooseNodes();
    std::size_t indexOf(std::string_view stateName) const {
        return index_.at(model_.findState(stateName));
    }
    bool inside(std::size_t state, std::size_t cluster) const {
        return state > cluster && state < placed_[cluster].subtreeEnd;
    }
    std::string nodeOf(std::size_t state) const {
        return dotId(placed_[placed_[state].drawnBy].state->name->name());
    }
    void writeStates(std::string& out) const;
    void writeStart(std::string& out) const;
    void writeTransitions(std::string& out) const;

    const StateModel& model_;
    std::vector<PlacedState> placed_;
    std::unordered_map<const State*, std::size_t> index_;
};

// Iterative, so that neither long lists nor deep nesting use the stack.
void Drawing::placeStates() {
    struct Level {
        std::vector<const State*> states;
        std::size_t next;
        std::size_t owner; // the super state whose sub states these are
    };
    constexpr std::size_t noOwner = static_cast<std::size_t>(-1);
    std::vector<Level> levels;
    levels.push_back({inWrittenOrder(model_.topStates), 0, noOwner});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.states.size()) {
            if (level.owner != noOwner)
                placed_[level.owner].subtreeEnd = placed_.size();
            levels.pop_back();
            continue;
        }
        const State* state = level.states[level.next++];
        std::size_t index = placed_.size();
        placed_.push_back({state, levels.size() - 1, index + 1});
        index_.emplace(state, index);
        if (state->subStates != nullptr)
            levels.push_back({inWrittenOrder(state->subStates), 0, index});
    }
}

void Drawing::chooseNodes() {
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const State& state = *placed_[i].state;
        if (!isAbstract(state.kind))
            continue;
        bool ownPoint = state.subStates == nullptr;
        for (const Transition* transition = state.transitions; transition && !ownPoint;
             transition = transition->next)
            ownPoint = inside(indexOf(transition->target->name()), i);
        placed_[i].ownPoint = ownPoint;
    }
    // Without a point of its own a super state is drawn by the first node inside its cluster,
    // which stands after it; so the choice is made from the last state back.
    for (std::size_t i = placed_.size(); i-- > 0;) {
        PlacedState& placed = placed_[i];
        placed.drawnBy =
            isConcrete(placed.state->kind) || placed.ownPoint ? i : placed_[i + 1].drawnBy;
    }
}

void Drawing::writeStates(std::string& out) const {
    std::vector<std::size_t> openClusters;
    auto closeClustersBefore = [&](std::size_t index) {
        while (!openClusters.empty() && placed_[openClusters.back()].subtreeEnd <= index) {
            out += indentation(placed_[openClusters.back()].depth + 1) + "}\n";
            openClusters.pop_back();
        }
    };
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        closeClustersBefore(i);
        const PlacedState& placed = placed_[i];
        const State& state = *placed.state;
        std::string indent = indentation(placed.depth + 1);
        if (isConcrete(state.kind)) {
            out += indent + dotId(state.name->name()) + ";\n";
            continue;
        }
        std::string inner = indentation(placed.depth + 2);
        out += indent + "subgraph " + clusterId(state) + " {\n";
        out += inner + "label=" + quoted(state.name->name()) + ";\n";
        if (placed.ownPoint)
            out += inner + dotId(state.name->name()) + " [shape=point];\n";
        openClusters.push_back(i);
    }
    closeClustersBefore(placed_.size());
}

// The initial state as fsm2cpp chooses it; a super state there gets no arrow.
void Drawing::writeStart(std::string& out) const {
    const State* initial = model_.findState(startingStateName(model_));
    if (initial == nullptr || !isConcrete(initial->kind))
        return;
    out += "  _start [shape=point, width=0.15];\n";
    out += "  _start -> " + dotId(initial->name->name()) + ";\n";
}

// An edge of a super state starts at its cluster's border, one to a super state ends at the
// target cluster's border; DOT allows neither when the other end lies inside that cluster.
void Drawing::writeTransitions(std::string& out) const {
    for (std::size_t from = 0; from < placed_.size(); ++from) {
        const State& state = *placed_[from].state;
        for (const Transition* transition : inWrittenOrder(state.transitions)) {
            std::size_t to = indexOf(transition->target->name());
            const State& target = *placed_[to].state;
            out += "  " + nodeOf(from) + " -> " + nodeOf(to);
            out += " [label=" + quoted(transitionLabel(*transition));
            if (isAbstract(state.kind) && !inside(to, from))
                out += ", ltail=" + clusterId(state);
            if (isAbstract(target.kind) && !inside(from, to))
                out += ", lhead=" + clusterId(target);
            out += "];\n";
        }
    }
}

std::string Drawing::text() const {
    std::string out = "digraph ";
    if (!model_.fsmName.empty())
        out += dotId(model_.fsmName) + " ";
    out += "{\n";
    out += "  rankdir=LR;\n";
    out += "  compound=true;\n";
    out += "  node [shape=box, style=rounded];\n";
    writeStates(out);
    writeStart(out);
    writeTransitions(out);
    out += "}\n";
    return out;
}

} // namespace

std::string dotGraph(const StateModel& model) {
    return Drawing(model).text();
}
