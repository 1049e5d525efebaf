// Distinct machines of the generated code in distinct threads are independent: eight threads
// each make their first door machine at once (so that every state's instance is first used by
// several threads together) and run the same script. CI runs this under ThreadSanitizer, which
// reported a data race in instance() when it tested and set its pointer.
#include "door_script.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace doortest;

TEST(Threads, DistinctDoorMachinesInDistinctThreads) {
    const int threadCount = 8;
    std::atomic<int> waiting{threadCount};
    std::vector<std::string> records(threadCount);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index)
        threads.emplace_back([&, index] {
            // Start together, so that the first uses of the instances meet.
            waiting.fetch_sub(1);
            while (waiting.load() > 0)
                std::this_thread::yield();
            for (int round = 0; round < 20; ++round) {
                Door door;
                runScript(door);
                records[index] = door.record;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& record : records)
        EXPECT_EQ(record, expectedRecord());
}
