// Feeds the generated Player machine a fixed script of events and prints a trace: each event,
// the actions it runs with the state each one runs in, and the state after it.
#include "player.h"

#include <cstdio>

int main() {
    Player player;
    player.currentState = [&player] { return player.GetState().StateName(); };

    struct Step {
        const char* name;
        void (Player::*event)();
    };
    const Step script[] = {
        {"play", &Player::play}, // Empty handles no play, nor does anything above it
        {"insert", &Player::insert},
        {"stop", &Player::stop}, // Stopped's super state Loaded has no stop either
        {"play", &Player::play},
        {"pause", &Player::pause},
        {"eject", &Player::eject}, // Paused inherits eject from Loaded, two levels up
        {"insert", &Player::insert},
        {"play", &Player::play},
        {"pause", &Player::pause},
        {"pause", &Player::pause},
        {"stop", &Player::stop},   // Playing inherits stop from Spinning
        {"eject", &Player::eject}, // Stopped inherits eject from Loaded
        {"eject", &Player::eject},
    };

    std::printf("state %s\n", player.GetState().StateName());
    for (const Step& step : script) {
        std::printf("event %s\n", step.name);
        (player.*step.event)();
        std::printf("state %s\n", player.GetState().StateName());
    }
    return 0;
}
