// Writes random machines for the tests of the pictures, from a fixed seed: super states nested
// several deep, super states with no concrete state inside, transitions of a super state into
// and out of its own frame, self-loops, names that a drawing language would misread, and
// machines of up to a couple of hundred states.
//
//   random_machines DIRECTORY COUNT SEED [large|huge]
//
// writes DIRECTORY/machine_NNN.fsm for NNN from 000 to COUNT - 1, each with its "// draws:"
// line. The same seed always gives the same files. With "large", every machine is as a
// benchmark's generator makes them: 150 to 250 states of three transitions each, to any state,
// which lead far back as often as forward; with "huge", 400 to 600 such states.
#include "support/random_machines.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

enum class Size { mixed, large, huge };

using fsmtest::MachineOptions;
using fsmtest::Random;

// How large and how deep one machine is: mostly small, some nested deep, a few of the largest.
MachineOptions shapeFor(Random& random, int index, Size size) {
    MachineOptions options;
    auto shape = [&options](std::size_t states, int deepest, unsigned superPercent,
                            std::size_t transitions) {
        options.states = states;
        options.deepest = deepest;
        options.superPercent = superPercent;
        options.maxTransitions = transitions;
    };
    if (size != Size::mixed) {
        shape(size == Size::huge ? 400 + random.below(201) : 150 + random.below(101), 2, 10, 3);
        options.everyTransition = true;
    } else {
        switch (index % 8) {
        case 0:
            shape(2 + random.below(6), 1, 0, 3);
            break;
        case 1:
            shape(5 + random.below(20), 3, 30, 3);
            break;
        case 2:
            shape(5 + random.below(25), 4, 35, 3);
            options.withinLevels = true;
            break;
        case 3:
            shape(10 + random.below(30), 7, 40, 2);
            break;
        case 4:
            shape(3 + random.below(10), 5, 60, 2); // mostly frames, several of them empty
            break;
        case 5:
            shape(20 + random.below(60), 4, 20, 3);
            break;
        case 6:
            shape(8 + random.below(12), 2, 25, 6); // a crowd of labels
            break;
        default:
            if (index % 32 == 7)
                shape(150 + random.below(60), 5, 15, 2);
            else
                shape(30 + random.below(40), 6, 25, 2);
            break;
        }
    }
    options.events = 12;
    options.superTargets = true;
    options.awkwardNames = true;
    options.initialPercent = 50;
    options.initialSuperPercent = 10;
    options.drawsLine = true;
    return options;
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
    std::uint64_t seed = std::strtoull(argv[3], nullptr, 10);
    Random shapes(seed);
    for (int i = 0; i < count; ++i) {
        MachineOptions options = shapeFor(shapes, i, size);
        std::string text =
            fsmtest::generateMachine("Machine" + std::to_string(i), seed * 1000 + i, options).text;
        char name[32];
        std::snprintf(name, sizeof name, "/machine_%03d.fsm", i);
        std::ofstream file(directory + name, std::ios::binary);
        file << text;
        if (!file) {
            std::fprintf(stderr, "%s%s: cannot write\n", directory.c_str(), name);
            return 1;
        }
    }
    return 0;
}
