// Copying and comparing short texts, names mostly, in a few loads and stores of four or eight
// bytes, which may overlap, where a call of memcpy or memcmp costs more than the work. Nothing
// outside [from, from + size) is read, and nothing outside [to, to + size) is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fsm2cpp::shortText {

template <typename Number> Number load(const char* from) {
    Number value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

template <typename Number> void store(char* to, Number value) {
    std::memcpy(to, &value, sizeof value);
}

inline void copy(char* to, const char* from, std::size_t size) {
    if (size >= 8 && size <= 16) {
        std::uint64_t head = load<std::uint64_t>(from);
        std::uint64_t tail = load<std::uint64_t>(from + size - 8);
        store(to, head);
        store(to + size - 8, tail);
    } else if (size >= 4 && size < 8) {
        std::uint32_t head = load<std::uint32_t>(from);
        std::uint32_t tail = load<std::uint32_t>(from + size - 4);
        store(to, head);
        store(to + size - 4, tail);
    } else if (size > 0) {
        std::memcpy(to, from, size);
    }
}

// Up to eight bytes as one number, read in at most two pieces, which may overlap.
inline std::uint64_t upToEight(const char* from, std::size_t size) {
    if (size >= 4)
        return std::uint64_t(load<std::uint32_t>(from)) << 32 |
               load<std::uint32_t>(from + size - 4);
    if (size > 0)
        return std::uint64_t(std::uint8_t(from[0])) << 16 |
               std::uint64_t(std::uint8_t(from[size / 2])) << 8 | std::uint8_t(from[size - 1]);
    return 0;
}

// Whether the texts at a and b, each size bytes long, are the same.
inline bool equal(const char* a, const char* b, std::size_t size) {
    if (size < 8)
        return upToEight(a, size) == upToEight(b, size);
    if (size <= 16)
        return load<std::uint64_t>(a) == load<std::uint64_t>(b) &&
               load<std::uint64_t>(a + size - 8) == load<std::uint64_t>(b + size - 8);
    return std::memcmp(a, b, size) == 0;
}

} // namespace fsm2cpp::shortText
