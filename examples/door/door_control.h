// The context class that door.fsm names: the door's latch, bolt, motor and bell. The generated
// class Door derives from it and calls one member per action, and FSMError for an event that the
// current state does not handle. Here each of them prints one line of the trace.
#ifndef DOOR_CONTROL_H
#define DOOR_CONTROL_H

#include <cstdio>
#include <functional>

class DoorControl {
  public:
    // Names the machine's current state, so that an action can show the state it runs in. The
    // creator of the machine sets it: this class cannot name the generated class below it.
    std::function<const char*()> currentState;

    void releaseLatch() { trace("releaseLatch"); }
    void startMotor() { trace("startMotor"); }
    void ringBell() { trace("ringBell"); }
    void throwBolt() { trace("throwBolt"); }
    void withdrawBolt() { trace("withdrawBolt"); }

    void FSMError(const char* event, const char* state) {
        std::printf("  FSMError(%s, %s)\n", event, state);
    }

  private:
    void trace(const char* action) const {
        std::printf("  action %s in %s\n", action, currentState());
    }
};

#endif
