// A plain arena: memory taken in blocks and given out front to back, all of it released at once
// when the arena goes. What it holds must need no destructor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace fsm2cpp {

class Arena {
  public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // size bytes aligned to align, which must be a power of two no larger than a max_align_t's.
    void* allocate(std::size_t size, std::size_t align) {
        std::size_t padding = (align - reinterpret_cast<std::uintptr_t>(free_) % align) % align;
        if (padding + size > left_)
            return allocateInNewBlock(size);
        void* place = free_ + padding;
        free_ += padding + size;
        left_ -= padding + size;
        return place;
    }

    // A new T, value-initialised, living as long as the arena.
    template <typename T> T* make() {
        static_assert(std::is_trivially_destructible_v<T>, "the arena runs no destructors");
        return new (allocate(sizeof(T), alignof(T))) T();
    }

  private:
    void* allocateInNewBlock(std::size_t size);

    struct Block {
        void* memory;
        std::align_val_t alignment;
    };
    std::vector<Block> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextBlockSize_ = 4096;
};

} // namespace fsm2cpp
