// Feeds the generated Lamp machine a fixed script of events and prints a trace: each event, the
// action it runs with the state it runs in, and the state after it.
#include "lamp.h"

#include <cstdio>

int main() {
    Lamp lamp;
    lamp.currentState = [&lamp] { return lamp.GetState().StateName(); };

    std::printf("state %s\n", lamp.GetState().StateName());
    for (int press = 0; press < 3; ++press) {
        std::printf("event toggle\n");
        lamp.toggle();
        std::printf("state %s\n", lamp.GetState().StateName());
    }
    return 0;
}
