// The PlantUML writer. The states are placed first, in drawing order, and every state gets the
// id that PlantUML reads it by; then the states are declared, composite states nested as
// declared, and the arrows follow at the top.
#include "dotgen/plantuml_writer.h"
#include "dotgen/placement.h"

#include <string_view>
#include <vector>

namespace fsm2cpp {

namespace {

// Words that begin PlantUML's own statements, in any case. "remove" at the head of a line
// swallows the arrow written after it (tried with PlantUML 1.2020.2); the others are read as
// states there today, and get an alias all the same, as a statement's word may be read as one.
constexpr std::string_view plantUmlWords[] = {
    "remove", "hide",   "show",   "state",  "note",    "end",   "as",   "skinparam",
    "title",  "header", "footer", "legend", "caption", "scale", "left", "top"};

// PlantUML reads letters, digits and "_", led by a letter, as a state's id, and shows the id as
// the state's name, where "__" underlines what follows; a name with a point or "__" in it, or
// one spelled like a word of PlantUML's, gets an alias and shows its name as a label.
bool isPlainId(std::string_view name) {
    if (name.empty() || !isAsciiLetter(name[0]) || name.find("__") != std::string_view::npos)
        return false;
    for (char c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '_')
            return false;
    for (std::string_view word : plantUmlWords)
        if (equalsIgnoringCase(name, word))
            return false;
    return true;
}

// A text as PlantUML shows it: "~" keeps an underscore of "__" from starting an underline.
std::string shown(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_' && i + 1 < text.size() && text[i + 1] == '_')
            result += '~';
        result += text[i];
    }
    return result;
}

constexpr std::string_view highlightStyle = " #ffe08a;line:b35900;line.bold";

class Diagram {
  public:
    Diagram(const StateModel& model, const DrawingOptions& options)
        : model_(model), options_(options), placed_(model), ids_(diagramIds(placed_, isPlainId)) {}

    std::string text() const;

  private:
    void writeStates(std::string& out) const;
    void writeStart(std::string& out) const;
    void writeTransitions(std::string& out) const;
    std::string declaration(std::size_t place) const;

    const StateModel& model_;
    const DrawingOptions& options_;
    Placement placed_;
    std::vector<std::string> ids_;
};

// "state Name", or "state "label" as alias", with the highlight's colours on the marked state.
std::string Diagram::declaration(std::size_t place) const {
    std::string_view name = placed_[place].state->name->name();
    std::string line = "state ";
    if (isPlainId(name))
        line += ids_[place];
    else
        line += "\"" + shown(name) + "\" as " + ids_[place];
    if (!options_.highlightedState.empty() && name == options_.highlightedState)
        line += highlightStyle;
    return line;
}

// Every super state is a composite state, an empty one when it has no sub state: PlantUML
// draws that as a box with a name bar and an empty body, unlike a concrete state's.
void Diagram::writeStates(std::string& out) const {
    std::vector<std::size_t> open;
    auto closeBefore = [&](std::size_t place) {
        while (!open.empty() && placed_[open.back()].subtreeEnd <= place) {
            out += indentation(placed_[open.back()].depth) + "}\n";
            open.pop_back();
        }
    };
    for (std::size_t place = 0; place < placed_.size(); ++place) {
        closeBefore(place);
        out += indentation(placed_[place].depth) + declaration(place);
        if (isAbstract(placed_[place].state->kind)) {
            out += " {\n";
            open.push_back(place);
        } else {
            out += "\n";
        }
    }
    closeBefore(placed_.size());
}

// The initial state as fsm2cpp chooses it, when that is a concrete state.
void Diagram::writeStart(std::string& out) const {
    const State* initial = model_.findState(startingStateName(model_));
    if (initial != nullptr && isConcrete(initial->kind))
        out += "[*] --> " + ids_[placed_.placeOf(initial->name->name())] + "\n";
}

void Diagram::writeTransitions(std::string& out) const {
    for (std::size_t from = 0; from < placed_.size(); ++from)
        for (const Transition* transition : inWrittenOrder(placed_[from].state->transitions))
            out += ids_[from] + " --> " + ids_[placed_.placeOf(transition->target->name())] +
                   " : " + shown(transitionLabel(*transition)) + "\n";
}

std::string Diagram::text() const {
    std::string out = "@startuml\n";
    if (!model_.fsmName.empty())
        out += "' " + model_.fsmName + "\n";
    out += "hide empty description\n";
    writeStates(out);
    writeStart(out);
    writeTransitions(out);
    out += "@enduml\n";
    return out;
}

} // namespace

std::string plantUmlDiagram(const StateModel& model, const DrawingOptions& options) {
    return Diagram(model, options).text();
}

} // namespace fsm2cpp
