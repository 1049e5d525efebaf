// Machines of the generated code in any number: one after another, side by side, and one
// destroyed while another goes on. The state instances are shared and never deleted, so each
// machine works whatever became of the others. CI runs this under AddressSanitizer and
// UndefinedBehaviorSanitizer too. Each test makes its own machines, as a user's tests would.
#include "door_script.h"

#include <gtest/gtest.h>

#include <memory>

using namespace doortest;

TEST(DoorMachines, StartInTheInitialState) {
    Door door;
    EXPECT_STREQ(door.GetState().StateName(), "Closed");
}

TEST(DoorMachines, OneAfterAnother) {
    for (int round = 0; round < 3; ++round) {
        Door door;
        runScript(door);
        EXPECT_EQ(door.record, expectedRecord()) << "machine " << round;
    }
}

TEST(DoorMachines, TwoAliveAtOnceAreIndependent) {
    Door first;
    Door second;
    first.open();
    EXPECT_STREQ(first.GetState().StateName(), "Opened");
    EXPECT_STREQ(second.GetState().StateName(), "Closed");
    second.lock();
    EXPECT_STREQ(first.GetState().StateName(), "Opened");
    EXPECT_STREQ(second.GetState().StateName(), "Locked");
    EXPECT_EQ(first.record, "releaseLatch\nstartMotor\n");
    EXPECT_EQ(second.record, "throwBolt\n");
}

TEST(DoorMachines, OneDestroyedWhileAnotherGoesOn) {
    auto first = std::make_unique<Door>();
    Door second;
    first->open();
    second.open();
    first.reset();
    second.close();
    second.lock();
    second.unlock();
    EXPECT_STREQ(second.GetState().StateName(), "Closed");
    EXPECT_EQ(second.record, "releaseLatch\nstartMotor\nstartMotor\nringBell\nthrowBolt\n"
                             "withdrawBolt\n");
    Door third; // made after one was destroyed
    runScript(third);
    EXPECT_EQ(third.record, expectedRecord());
}

TEST(DoorMachines, ManyAtOnce) {
    std::vector<std::unique_ptr<Door>> doors;
    for (int count = 0; count < 100; ++count) {
        doors.push_back(std::make_unique<Door>());
        if (count % 3 == 0)
            doors.front().reset();
        for (auto& door : doors)
            if (door)
                door->knock();
    }
    Door last;
    runScript(last);
    EXPECT_EQ(last.record, expectedRecord());
}
