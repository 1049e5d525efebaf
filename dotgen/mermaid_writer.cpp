// The Mermaid writer. The states are placed first, in drawing order, and every state gets the
// id that Mermaid reads it by; then the diagram is written nested or flat, whichever the
// machine's transitions allow.
#include "dotgen/mermaid_writer.h"
#include "dotgen/placement.h"

#include <string_view>
#include <unordered_set>
#include <vector>

namespace fsm2cpp {

namespace {

// Words that Mermaid's state diagrams read as their own statements, in any case: as a state's
// id each of them stops the diagram with a syntax error (tried in a browser with Mermaid 12).
constexpr std::string_view mermaidWords[] = {"state",   "note",         "class",    "classdef",
                                             "style",   "click",        "acctitle", "accdescr",
                                             "default", "statediagram", "direction"};

// Mermaid reads letters, digits and "_", led by a letter, as a state's id, unless the word is
// one of its own; a name with a point in it, or one spelled like such a word, gets an alias.
bool isPlainId(std::string_view name) {
    if (name.empty() || !isAsciiLetter(name[0]))
        return false;
    for (char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return false;
    for (std::string_view word : mermaidWords)
        if (equalsIgnoringCase(name, word))
            return false;
    return true;
}

class Diagram {
  public:
    explicit Diagram(const StateModel& model) : model_(model), placed_(model) {
        chooseIds();
        nested_ = everyTransitionStaysAtItsLevel();
    }

    std::string text() const;

  private:
    void chooseIds();
    bool everyTransitionStaysAtItsLevel() const;
    std::size_t initialPlace() const;
    bool hasSuperState() const {
        for (const PlacedState& placed : placed_.states())
            if (isAbstract(placed.state->kind))
                return true;
        return false;
    }
    std::string transitionLine(std::size_t from, const Transition& transition) const;
    std::string aliasLine(std::size_t place, const std::string& label) const;
    void writeNested(std::string& out) const;
    void writeFlat(std::string& out) const;

    const StateModel& model_;
    Placement placed_;
    std::vector<std::string> ids_;
    bool nested_ = true;
};

// An alias is "s" and the state's place, made longer with "_" while a state of the machine
// bears that name, so that it can never stand for another state.
void Diagram::chooseIds() {
    std::unordered_set<std::string_view> names;
    for (const PlacedState& placed : placed_.states())
        names.insert(placed.state->name->name());
    for (std::size_t place = 0; place < placed_.size(); ++place) {
        std::string_view name = placed_[place].state->name->name();
        if (isPlainId(name)) {
            ids_.emplace_back(name);
            continue;
        }
        std::string alias = "s" + std::to_string(place + 1);
        while (names.count(alias) != 0)
            alias += '_';
        ids_.push_back(alias);
    }
}

constexpr std::size_t noPlace = static_cast<std::size_t>(-1);

// The place of the initial state as fsm2cpp chooses it, when that is a concrete state.
std::size_t Diagram::initialPlace() const {
    const State* initial = model_.findState(startingStateName(model_));
    if (initial == nullptr || !isConcrete(initial->kind))
        return noPlace;
    return placed_.placeOf(initial->name->name());
}

// Mermaid draws a transition inside the composite state that holds both its ends, and the
// start arrow at the top; nesting is faithful only when no arrow has to cross a border.
bool Diagram::everyTransitionStaysAtItsLevel() const {
    std::size_t initial = initialPlace();
    if (initial != noPlace && placed_[initial].parent != noSuperState)
        return false;
    for (std::size_t from = 0; from < placed_.size(); ++from)
        for (const Transition* transition = placed_[from].state->transitions; transition;
             transition = transition->next) {
            std::size_t to = placed_.placeOf(transition->target->name());
            if (placed_[to].parent != placed_[from].parent)
                return false;
        }
    return true;
}

std::string Diagram::transitionLine(std::size_t from, const Transition& transition) const {
    std::size_t to = placed_.placeOf(transition.target->name());
    return ids_[from] + " --> " + ids_[to] + " : " + transitionLabel(transition) + "\n";
}

std::string Diagram::aliasLine(std::size_t place, const std::string& label) const {
    return "state \"" + label + "\" as " + ids_[place] + "\n";
}

// Each composite state holds its sub states and then the transitions among them; a super
// state with no sub state is a plain state, drawn dashed, since Mermaid has no empty composite.
void Diagram::writeNested(std::string& out) const {
    std::vector<std::vector<std::size_t>> fromsByLevel(placed_.size() + 1);
    auto levelOf = [&](std::size_t place) {
        std::size_t parent = placed_[place].parent;
        return parent == noSuperState ? placed_.size() : parent;
    };
    for (std::size_t place = 0; place < placed_.size(); ++place)
        fromsByLevel[levelOf(place)].push_back(place);
    auto writeTransitionsOf = [&](std::size_t level, std::size_t depth) {
        for (std::size_t from : fromsByLevel[level])
            for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions))
                out += indentation(depth) + transitionLine(from, *transition);
    };

    std::vector<std::size_t> open;
    auto closeBefore = [&](std::size_t place) {
        while (!open.empty() && placed_[open.back()].subtreeEnd <= place) {
            std::size_t composite = open.back();
            writeTransitionsOf(composite, placed_[composite].depth + 2);
            out += indentation(placed_[composite].depth + 1) + "}\n";
            open.pop_back();
        }
    };
    std::size_t initial = initialPlace();
    if (initial != noPlace)
        out += indentation(1) + "[*] --> " + ids_[initial] + "\n";
    for (std::size_t place = 0; place < placed_.size(); ++place) {
        closeBefore(place);
        const State& state = *placed_[place].state;
        std::string indent = indentation(placed_[place].depth + 1);
        if (!isPlainId(state.name->name()))
            out += indent + aliasLine(place, std::string(state.name->name()));
        if (isAbstract(state.kind) && state.subStates != nullptr) {
            out += indent + "state " + ids_[place] + " {\n";
            open.push_back(place);
            continue;
        }
        if (isPlainId(state.name->name()))
            out += indent + ids_[place] + "\n";
    }
    closeBefore(placed_.size());
    writeTransitionsOf(placed_.size(), 1);
    // Mermaid styles a state only from the top of the diagram, not inside a composite state.
    for (std::size_t place = 0; place < placed_.size(); ++place)
        if (isAbstract(placed_[place].state->kind) && placed_[place].state->subStates == nullptr)
            out += indentation(1) + "class " + ids_[place] + " superState\n";
}

// Every state at the top, a sub state's label naming its super state, super states dashed.
void Diagram::writeFlat(std::string& out) const {
    std::size_t initial = initialPlace();
    if (initial != noPlace)
        out += indentation(1) + "[*] --> " + ids_[initial] + "\n";
    for (std::size_t place = 0; place < placed_.size(); ++place) {
        const PlacedState& placed = placed_[place];
        std::string label(placed.state->name->name());
        if (placed.parent != noSuperState)
            label += " (in " + std::string(placed_[placed.parent].state->name->name()) + ")";
        if (label == ids_[place])
            out += indentation(1) + ids_[place] + "\n";
        else
            out += indentation(1) + aliasLine(place, label);
        if (isAbstract(placed.state->kind))
            out += indentation(1) + "class " + ids_[place] + " superState\n";
    }
    for (std::size_t from = 0; from < placed_.size(); ++from)
        for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions))
            out += indentation(1) + transitionLine(from, *transition);
}

std::string Diagram::text() const {
    std::string out = "stateDiagram-v2\n";
    if (!model_.fsmName.empty())
        out += indentation(1) + "%% " + model_.fsmName + "\n";
    if (!nested_)
        out += indentation(1) + "%% Drawn flat: a transition crosses a super state's border, "
                                "which Mermaid cannot draw. Each super state is a state of its "
                                "own, drawn dashed, and each sub state names its super state.\n";
    if (hasSuperState())
        out += indentation(1) + "classDef superState stroke-dasharray: 5 5\n";
    if (nested_)
        writeNested(out);
    else
        writeFlat(out);
    return out;
}

} // namespace

std::string mermaidDiagram(const StateModel& model) {
    return Diagram(model).text();
}

} // namespace fsm2cpp
