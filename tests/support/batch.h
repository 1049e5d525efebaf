// What the tests that build many generated machines at once share: how many, on how many
// threads, and the lines of what a program printed.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The count that the environment variable sets, when it holds a positive number; else fallback.
inline std::size_t countFromEnvironment(const char* variable, std::size_t fallback) {
    const char* count = std::getenv(variable);
    return count != nullptr && std::atoi(count) > 0 ? std::size_t(std::atoi(count)) : fallback;
}

// The threads to run work on: the cores, at least two.
inline std::size_t workers() {
    return std::max(2u, std::thread::hardware_concurrency());
}

// Runs work(0) to work(count - 1) on a few threads.
inline void inParallel(std::size_t count, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::min(count, workers()); ++t)
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
    for (std::thread& thread : threads)
        thread.join();
}

// The text's lines, without their line feeds.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
