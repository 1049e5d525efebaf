// The context class that examples/door/door.fsm names, for the tests of the generated code: it
// records every action and every FSMError it receives, so that two machines can be compared.
#ifndef DOOR_CONTROL_H
#define DOOR_CONTROL_H

#include <string>

class DoorControl {
  public:
    std::string record; // one line per call, in the order received

    void releaseLatch() { record += "releaseLatch\n"; }
    void startMotor() { record += "startMotor\n"; }
    void ringBell() { record += "ringBell\n"; }
    void throwBolt() { record += "throwBolt\n"; }
    void withdrawBolt() { record += "withdrawBolt\n"; }
    void FSMError(const char* event, const char* state) {
        record += std::string("FSMError ") + event + " " + state + "\n";
    }
};

#endif
