#include "model/arena.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace fsm2cpp {

namespace {

constexpr std::size_t largestBlock = std::size_t(4) << 20;
constexpr std::size_t hugePage = std::size_t(2) << 20;

} // namespace

Arena::~Arena() {
    for (const Block& block : blocks_)
        ::operator delete(block.memory, block.alignment);
}

// Blocks double from 4 KiB up to 4 MiB, so that a small machine takes little and a large one
// few blocks. A request larger than the next block gets a block of its own size. A block of the
// largest size (a million transitions take about twenty) is aligned to a huge page and asks the
// kernel for huge pages, so that its records cost a few page faults instead of a thousand.
void* Arena::allocateInNewBlock(std::size_t size) {
    std::size_t blockSize = std::max(size, nextBlockSize_);
    nextBlockSize_ = std::min(2 * nextBlockSize_, largestBlock);
    bool huge = blockSize >= largestBlock;
    std::size_t unit = huge ? hugePage : alignof(std::max_align_t);
    blockSize = (blockSize + unit - 1) / unit * unit;
    auto alignment = std::align_val_t(unit);
    void* block = ::operator new(blockSize, alignment);
    blocks_.push_back({block, alignment});
#if defined(MADV_HUGEPAGE)
    if (huge)
        ::madvise(block, blockSize, MADV_HUGEPAGE); // a hint: the block works without it as well
#endif
    free_ = static_cast<char*>(block) + size;
    left_ = blockSize - size;
    return block;
}

} // namespace fsm2cpp
