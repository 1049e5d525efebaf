// One script of events for the door machine and what it does, shared by the tests of the
// generated code.
#pragma once

#include "door.h"

#include <string>

namespace doortest {

using Event = void (Door::*)();

inline const Event script[] = {&Door::open,  &Door::lock, &Door::close,  &Door::lock,
                               &Door::knock, &Door::open, &Door::unlock, &Door::open,
                               &Door::knock, &Door::close};

// Runs the script on the machine: each event, then the state after it, into the record.
inline void runScript(Door& door) {
    for (Event event : script) {
        (door.*event)();
        door.record += std::string("state ") + door.GetState().StateName() + "\n";
    }
}

// What the script records on a machine fresh from its constructor.
inline std::string expectedRecord() {
    return "releaseLatch\nstartMotor\nstate Opened\n"
           "FSMError lock Opened\nstate Opened\n"
           "startMotor\nringBell\nstate Closed\n"
           "throwBolt\nstate Locked\n"
           "state Locked\n"
           "FSMError open Locked\nstate Locked\n"
           "withdrawBolt\nstate Closed\n"
           "releaseLatch\nstartMotor\nstate Opened\n"
           "FSMError knock Opened\nstate Opened\n"
           "startMotor\nringBell\nstate Closed\n";
}

} // namespace doortest
