#include "model/arena.h"

#include <algorithm>

namespace fsm2cpp {

// Blocks double from 4 KiB up to 1 MiB, so that a small machine takes little and a large one
// few blocks. A request larger than the next block gets a block of its own size.
void* Arena::allocateInNewBlock(std::size_t size) {
    constexpr std::size_t largestBlock = std::size_t(1) << 20;
    std::size_t blockSize = std::max(size, nextBlockSize_);
    nextBlockSize_ = std::min(2 * nextBlockSize_, largestBlock);
    std::size_t units = (blockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    blocks_.emplace_back(new std::max_align_t[units]);
    char* block = reinterpret_cast<char*>(blocks_.back().get());
    free_ = block + size;
    left_ = units * sizeof(std::max_align_t) - size;
    return block;
}

} // namespace fsm2cpp
