// Feeds the generated Door machine a fixed script of events and prints a trace: each event, the
// actions it runs with the state each one runs in, and the state after it.
#include "door.h"

#include <cstdio>

int main() {
    Door door;
    door.currentState = [&door] { return door.GetState().StateName(); };

    struct Step {
        const char* name;
        void (Door::*event)();
    };
    const Step script[] = {
        {"open", &Door::open},     {"lock", &Door::lock},   {"close", &Door::close},
        {"lock", &Door::lock},     {"knock", &Door::knock}, {"open", &Door::open},
        {"unlock", &Door::unlock}, {"open", &Door::open},   {"knock", &Door::knock},
        {"close", &Door::close},
    };

    std::printf("state %s\n", door.GetState().StateName());
    for (const Step& step : script) {
        std::printf("event %s\n", step.name);
        (door.*step.event)();
        std::printf("state %s\n", door.GetState().StateName());
    }
    return 0;
}
