// The context class that player.fsm names: the tray, the motor and the sound of a CD player. The
// generated class Player derives from it and calls one member per action, and FSMError for an
// event that no state from the current one up through its super states handles. Here each of
// them prints one line of the trace.
#ifndef DECK_H
#define DECK_H

#include <cstdio>
#include <functional>

class Deck {
  public:
    // Names the machine's current state, so that an action can show the state it runs in. The
    // creator of the machine sets it: this class cannot name the generated class below it.
    std::function<const char*()> currentState;

    void openTray() { trace("openTray"); }
    void closeTray() { trace("closeTray"); }
    void startMotor() { trace("startMotor"); }
    void stopMotor() { trace("stopMotor"); }
    void mute() { trace("mute"); }
    void unmute() { trace("unmute"); }

    void FSMError(const char* event, const char* state) {
        std::printf("  FSMError(%s, %s)\n", event, state);
    }

  private:
    void trace(const char* action) const {
        std::printf("  action %s in %s\n", action, currentState());
    }
};

#endif
