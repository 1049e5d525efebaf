// Checks of the context's effects that the generated path tests run after every step: the latch
// is open exactly when the turnstile is unlocked, and the alarm sounds exactly while it is
// broken. fsm2cpp_add_path_tests(... CHECKS turnstile_checks.h) includes this header.
#ifndef TURNSTILE_CHECKS_H
#define TURNSTILE_CHECKS_H

#include "turnstile.h"

#include <string>

inline bool checkStep(Turnstile& machine, const char*, const char* state) {
    std::string name = state;
    EXPECT_EQ(machine.latched, name != "Unlocked") << "the latch in " << name;
    EXPECT_EQ(machine.alarmOn, name == "Broken") << "the alarm in " << name;
    return machine.latched == (name != "Unlocked") && machine.alarmOn == (name == "Broken");
}

#endif
