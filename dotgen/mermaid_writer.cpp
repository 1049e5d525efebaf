// The Mermaid writer. The states are placed first, in drawing order, and every state gets the
// id that Mermaid reads it by; then the diagram is written, composite states nested as declared.
#include "dotgen/mermaid_writer.h"
#include "dotgen/placement.h"

#include <string_view>
#include <vector>

namespace fsm2cpp {

namespace {

// Words that Mermaid's state diagrams read as their own statements, in any case: as a state's
// id each of them stops the diagram with a syntax error ("as" only as a composite state's; tried
// in a browser with Mermaid 12.4.1).
constexpr std::string_view mermaidWords[] = {
    "state",    "note",     "class",   "classdef",     "style",     "click", "href",
    "acctitle", "accdescr", "default", "statediagram", "direction", "scale", "as"};

// Ids that Mermaid keeps for itself, in this case only: "root" is the diagram's own, and
// "root_start" its start point's; the names of a JavaScript object's own members stop the
// drawing of a composite state holding such a state, and misplace the state elsewhere.
constexpr std::string_view mermaidOwnIds[] = {
    "root",           "root_start",    "constructor",
    "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable",
    "toLocaleString", "toString",      "valueOf"};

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
    for (std::string_view id : mermaidOwnIds)
        if (name == id)
            return false;
    return true;
}

class Diagram {
  public:
    Diagram(const StateModel& model, const DrawingOptions& options)
        : model_(model), options_(options), placed_(model), ids_(diagramIds(placed_, isPlainId)) {}

    std::string text() const;

  private:
    std::size_t initialPlace() const;
    bool hasSuperState() const {
        for (const PlacedState& placed : placed_.states())
            if (isAbstract(placed.state->kind))
                return true;
        return false;
    }
    bool isComposite(std::size_t place) const {
        return isAbstract(placed_[place].state->kind) && placed_[place].state->subStates != nullptr;
    }
    std::string transitionLine(std::size_t from, const Transition& transition) const;
    std::string aliasLine(std::size_t place, const std::string& label) const;
    std::size_t levelOf(std::size_t place) const {
        std::size_t parent = placed_[place].parent;
        return parent == noSuperState ? placed_.size() : parent;
    }
    void writeStates(std::string& out) const;
    void writeClasses(std::string& out) const;

    const StateModel& model_;
    const DrawingOptions& options_;
    Placement placed_;
    std::vector<std::string> ids_;
};

constexpr std::size_t noPlace = static_cast<std::size_t>(-1);

// The place of the initial state as fsm2cpp chooses it, when that is a concrete state.
std::size_t Diagram::initialPlace() const {
    const State* initial = model_.findState(startingStateName(model_));
    if (initial == nullptr || !isConcrete(initial->kind))
        return noPlace;
    return placed_.placeOf(initial->name->name());
}

std::string Diagram::transitionLine(std::size_t from, const Transition& transition) const {
    std::size_t to = placed_.placeOf(transition.target->name());
    return ids_[from] + " --> " + ids_[to] + " : " + transitionLabel(transition) + "\n";
}

std::string Diagram::aliasLine(std::size_t place, const std::string& label) const {
    return "state \"" + label + "\" as " + ids_[place] + "\n";
}

// Each composite state holds its sub states and then the transitions between two of them; a
// super state with no sub state is a plain state, since Mermaid has no empty composite. Mermaid
// makes a state a sub state of the last composite whose block names it, in a transition's line
// too, while a line at the top moves no state: so every transition whose two ends are not sub
// states of one composite is written at the top, after the states, where it is drawn from its
// state's box or frame to its target's, across the borders between them.
void Diagram::writeStates(std::string& out) const {
    std::vector<std::vector<std::size_t>> fromsByLevel(placed_.size() + 1);
    for (std::size_t place = 0; place < placed_.size(); ++place)
        fromsByLevel[levelOf(place)].push_back(place);
    auto writeTransitionsWithin = [&](std::size_t level, std::size_t depth) {
        for (std::size_t from : fromsByLevel[level])
            for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions))
                if (levelOf(placed_.placeOf(transition->target->name())) == level)
                    out += indentation(depth) + transitionLine(from, *transition);
    };

    std::vector<std::size_t> open;
    auto closeBefore = [&](std::size_t place) {
        while (!open.empty() && placed_[open.back()].subtreeEnd <= place) {
            std::size_t composite = open.back();
            writeTransitionsWithin(composite, placed_[composite].depth + 2);
            out += indentation(placed_[composite].depth + 1) + "}\n";
            open.pop_back();
        }
    };
    for (std::size_t place = 0; place < placed_.size(); ++place) {
        closeBefore(place);
        const State& state = *placed_[place].state;
        std::string indent = indentation(placed_[place].depth + 1);
        if (!isPlainId(state.name->name()))
            out += indent + aliasLine(place, std::string(state.name->name()));
        if (isComposite(place)) {
            out += indent + "state " + ids_[place] + " {\n";
            open.push_back(place);
            continue;
        }
        if (isPlainId(state.name->name()))
            out += indent + ids_[place] + "\n";
    }
    closeBefore(placed_.size());
    writeTransitionsWithin(placed_.size(), 1);
    for (std::size_t from = 0; from < placed_.size(); ++from)
        for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions))
            if (levelOf(placed_.placeOf(transition->target->name())) != levelOf(from))
                out += indentation(1) + transitionLine(from, *transition);
}

// Mermaid styles a state only from the top of the diagram, not inside a composite state.
void Diagram::writeClasses(std::string& out) const {
    for (std::size_t place = 0; place < placed_.size(); ++place)
        if (isAbstract(placed_[place].state->kind) && !isComposite(place))
            out += indentation(1) + "class " + ids_[place] + " superState\n";
    if (!options_.highlightedState.empty())
        out += indentation(1) + "class " + ids_[placed_.placeOf(options_.highlightedState)] +
               " highlighted\n";
}

std::string Diagram::text() const {
    std::string out = "stateDiagram-v2\n";
    if (!model_.fsmName.empty())
        out += indentation(1) + "%% " + model_.fsmName + "\n";
    if (hasSuperState())
        out += indentation(1) + "classDef superState stroke-dasharray: 5 5\n";
    if (!options_.highlightedState.empty())
        out +=
            indentation(1) + "classDef highlighted fill:#ffe08a,stroke:#b35900,stroke-width:3px\n";
    std::size_t initial = initialPlace();
    if (initial != noPlace)
        out += indentation(1) + "[*] --> " + ids_[initial] + "\n";
    writeStates(out);
    writeClasses(out);
    return out;
}

} // namespace

std::string mermaidDiagram(const StateModel& model, const DrawingOptions& options) {
    return Diagram(model, options).text();
}

} // namespace fsm2cpp
