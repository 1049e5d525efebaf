// The context class that lamp.fsm names. The generated class Lamp derives from it and calls
// turnOn and turnOff as the description's actions, and FSMError for an event that the current
// state does not handle. Here each of them prints one line of the trace.
#ifndef LAMP_BASE_H
#define LAMP_BASE_H

#include <cstdio>
#include <functional>

class LampBase {
  public:
    // Names the machine's current state, so that an action can show the state it runs in. The
    // creator of the machine sets it: this class cannot name the generated class below it.
    std::function<const char*()> currentState;

    void turnOn() { trace("turnOn"); }
    void turnOff() { trace("turnOff"); }

    void FSMError(const char* event, const char* state) {
        std::printf("  FSMError(%s, %s)\n", event, state);
    }

  private:
    void trace(const char* action) const {
        std::printf("  action %s in %s\n", action, currentState());
    }
};

#endif
