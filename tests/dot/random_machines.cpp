// Writes valid FSM descriptions of random shape from a fixed seed, for the render tests:
// super states nested several deep, super states with no concrete state inside, transitions of a
// super state into and out of its own frame, self-loops, names that a drawing language would
// misread, and machines of up to a couple of hundred states.
//
//   random_machines DIRECTORY COUNT SEED [large|huge]
//
// writes DIRECTORY/machine_NNN.fsm for NNN from 000 to COUNT - 1. The same seed always gives the
// same files. With "large", every machine is as a benchmark's generator makes them: 150 to 250
// states of three transitions each, to any state, which lead far back as often as forward; with
// "huge", 400 to 600 such states.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A small generator of our own, so that the files are the same with every standard library.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
    std::uint32_t next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // A number from 0 to count - 1.
    std::size_t below(std::size_t count) { return next() % count; }
    bool chance(unsigned percent) { return below(100) < percent; }

  private:
    std::uint64_t state_;
};

struct PlannedState {
    std::string name;
    bool super;
    int parent; // the index of its super state, or -1
    int depth;
};

// Names that DOT or Mermaid read as something else when written bare.
const char* const awkwardNames[] = {
    "end",       "state", "node",  "Graph",   "subgraph", "class",      "style",       "note",
    "direction", "a.b",   "x.y.z", "default", "click",    "Edge",       "strict",      "classDef",
    "link",      "as",    "scale", "href",    "root",     "root_start", "constructor", "toString"};

// How large and how deep one machine is: mostly small, some nested deep, a few of the largest.
struct Shape {
    std::size_t states;
    int deepest;
    unsigned superPercent;
    unsigned transitionsPerState;
    bool withinLevels = false;    // every transition between states of one super state
    bool everyTransition = false; // each state has transitionsPerState, not up to that many
};

enum class Size { mixed, large, huge };

Shape largeShape(Random& random, Size size) {
    Shape shape{size == Size::huge ? 400 + random.below(201) : 150 + random.below(101), 2, 10, 3};
    shape.everyTransition = true;
    return shape;
}

Shape shapeFor(Random& random, int index) {
    switch (index % 8) {
    case 0:
        return {2 + random.below(6), 1, 0, 3};
    case 1:
        return {5 + random.below(20), 3, 30, 3};
    case 2:
        return {5 + random.below(25), 4, 35, 3, true};
    case 3:
        return {10 + random.below(30), 7, 40, 2};
    case 4:
        return {3 + random.below(10), 5, 60, 2}; // mostly frames, several of them empty
    case 5:
        return {20 + random.below(60), 4, 20, 3};
    case 6:
        return {8 + random.below(12), 2, 25, 6}; // a crowd of labels
    default:
        return index % 32 == 7 ? Shape{150 + random.below(60), 5, 15, 2}
                               : Shape{30 + random.below(40), 6, 25, 2};
    }
}

std::vector<PlannedState> planStates(Random& random, const Shape& shape) {
    std::vector<PlannedState> states;
    std::vector<std::string> usedAwkward;
    for (std::size_t i = 0; i < shape.states; ++i) {
        PlannedState state;
        state.name = "S" + std::to_string(i);
        if (random.chance(8)) {
            std::string awkward = awkwardNames[random.below(std::size(awkwardNames))];
            bool used = false;
            for (const std::string& name : usedAwkward)
                used = used || name == awkward;
            if (!used) {
                usedAwkward.push_back(awkward);
                state.name = awkward;
            }
        }
        state.super = random.chance(shape.superPercent);
        state.parent = -1;
        state.depth = 0;
        std::vector<int> candidates;
        for (std::size_t j = 0; j < states.size(); ++j)
            if (states[j].super && states[j].depth < shape.deepest)
                candidates.push_back(static_cast<int>(j));
        if (!candidates.empty() && random.chance(70)) {
            // Favour the newest frames, so that nesting goes deep.
            std::size_t pick =
                candidates.size() - 1 - random.below(std::min<std::size_t>(candidates.size(), 3));
            state.parent = candidates[pick];
            state.depth = states[state.parent].depth + 1;
        }
        states.push_back(state);
    }
    return states;
}

bool isInside(const std::vector<PlannedState>& states, int state, int frame) {
    for (int s = states[state].parent; s != -1; s = states[s].parent)
        if (s == frame)
            return true;
    return false;
}

// A target that the description may name from state i: a concrete state, or a super state that
// is declared only after i (a transition cannot name a super state already declared). Some
// choices prefer the state itself, its own inside or its own frame's neighbours.
int chooseTarget(Random& random, const std::vector<PlannedState>& states, int from,
                 bool withinLevel) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        int target;
        unsigned roll = random.below(100);
        if (withinLevel) {
            std::vector<int> siblings;
            for (std::size_t j = 0; j < states.size(); ++j)
                if (states[j].parent == states[from].parent)
                    siblings.push_back(static_cast<int>(j));
            target = siblings[random.below(siblings.size())];
        } else if (roll < 10 && !states[from].super) {
            target = from; // a self-loop
        } else if (roll < 35 && states[from].super) {
            std::vector<int> inside;
            for (std::size_t j = 0; j < states.size(); ++j)
                if (isInside(states, static_cast<int>(j), from))
                    inside.push_back(static_cast<int>(j));
            if (inside.empty())
                continue;
            target = inside[random.below(inside.size())];
        } else {
            target = static_cast<int>(random.below(states.size()));
        }
        if (!states[target].super || target > from)
            return target;
    }
    return -1;
}

std::string randomEvent(Random& random) {
    const char* const events[] = {"go",    "stop", "tick", "reset", "open",  "close",
                                  "timer", "fail", "done", "retry", "pause", "resume"};
    return events[random.below(std::size(events))];
}

std::string randomActions(Random& random) {
    const char* const actions[] = {"log", "notify", "startMotor", "stopMotor", "beep", "count"};
    std::size_t count = random.below(4);
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += std::string(" ") + actions[random.below(std::size(actions))];
    return text + " }";
}

std::string description(Random& random, int index, Size size) {
    Shape shape = size == Size::mixed ? shapeFor(random, index) : largeShape(random, size);
    std::vector<PlannedState> states = planStates(random, shape);
    std::string text = "FSMName Machine" + std::to_string(index) + "\nContext Panel\n";
    bool startArrow = true; // fsm2cpp starts in a concrete state unless Initial names a frame
    std::vector<int> concrete, super;
    std::vector<int> topConcrete;
    for (std::size_t i = 0; i < states.size(); ++i) {
        (states[i].super ? super : concrete).push_back(static_cast<int>(i));
        if (!states[i].super && states[i].parent == -1)
            topConcrete.push_back(static_cast<int>(i));
    }
    unsigned initialRoll = random.below(100);
    if (shape.withinLevels && !topConcrete.empty()) // a start arrow that stays at the top
        text += "Initial " + states[topConcrete[random.below(topConcrete.size())]].name + "\n";
    else if (initialRoll < 50 && !concrete.empty())
        text += "Initial " + states[concrete[random.below(concrete.size())]].name + "\n";
    else if (initialRoll < 60 && !super.empty()) {
        text += "Initial " + states[super[random.below(super.size())]].name + "\n";
        startArrow = false;
    }
    startArrow = startArrow && !concrete.empty();
    std::size_t transitions = 0;
    text += "{\n";
    for (std::size_t i = 0; i < states.size(); ++i) {
        const PlannedState& state = states[i];
        std::string head = state.super ? "(" + state.name + ")" : state.name;
        if (state.parent != -1)
            head += " : " + states[state.parent].name;
        text += "  " + head + " {\n";
        std::size_t count = shape.everyTransition ? shape.transitionsPerState
                                                  : random.below(shape.transitionsPerState + 1);
        for (std::size_t t = 0; t < count; ++t) {
            int target = chooseTarget(random, states, static_cast<int>(i), shape.withinLevels);
            if (target == -1)
                continue;
            text += "    " + randomEvent(random) + " " + states[target].name + " " +
                    randomActions(random) + "\n";
            ++transitions;
        }
        text += "  }\n";
    }
    std::vector<bool> holdsAState(states.size(), false);
    for (const PlannedState& state : states)
        if (state.parent != -1)
            holdsAState[state.parent] = true;
    std::size_t composites = 0;
    for (bool holds : holdsAState)
        composites += holds ? 1 : 0;
    // What a drawing of the machine shows, for the tests that count what was drawn.
    return "// draws: " + std::to_string(states.size()) + " states, " +
           std::to_string(transitions) + " transitions, " + (startArrow ? "1" : "0") + " start, " +
           std::to_string(composites) + " composites\n" + text + "}\n";
}

} // namespace

int main(int argc, char** argv) {
    std::string sizeName = argc == 5 ? argv[4] : "";
    Size size = sizeName == "large" ? Size::large : sizeName == "huge" ? Size::huge : Size::mixed;
    if (argc != 4 && size == Size::mixed) {
        std::fprintf(stderr, "usage: random_machines DIRECTORY COUNT SEED [large|huge]\n");
        return 2;
    }
    std::string directory = argv[1];
    int count = std::atoi(argv[2]);
    Random random(std::strtoull(argv[3], nullptr, 10));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/machine_%03d.fsm", i);
        std::ofstream file(directory + name, std::ios::binary);
        file << description(random, i, size);
        if (!file) {
            std::fprintf(stderr, "%s%s: cannot write\n", directory.c_str(), name);
            return 1;
        }
    }
    return 0;
}
