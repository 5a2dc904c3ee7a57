#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

namespace Velqor::Tarn::detail {

// Memory for small objects, from lists of blocks that this thread freed before, else from the heap. A frame
// made per nested call, a monad made per loop iteration (`Monad::With` in a reducer) or a run made per
// `Do()` then costs a few instructions instead of a trip through the general allocator. Each thread keeps a
// bounded number of blocks per size (at most `keptBytes` bytes of each) and gives them all back when it
// ends; a block freed on another thread joins that thread's lists. Under the address sanitizer every block
// comes from the heap, so it still sees each use after free.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool recycleBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool recycleBlocks = false;
#else
inline constexpr bool recycleBlocks = true;
#endif
#else
inline constexpr bool recycleBlocks = true;
#endif

/// One thread's free blocks, by size in steps of `step` bytes. Plain data, so it stays usable while the
/// thread's other thread-local objects are destroyed.
struct RecycledLists {
    static constexpr std::size_t step = 32;
    static constexpr std::size_t sizes = 32; // blocks of 32 to 1024 bytes
    static constexpr std::size_t keptBytes = 64 * 1024;

    struct FreeBlock {
        FreeBlock* next;
    };

    FreeBlock* heads[sizes];
    std::uint32_t counts[sizes];
    // True from the first block kept until the thread ends; until then blocks go through `FreeSlowly`.
    bool keeping;
    bool ended;

    static constexpr bool Recycled(std::size_t size) noexcept { return size - 1 < step * sizes; }
    static constexpr std::size_t IndexOf(std::size_t size) noexcept { return (size - 1) / step; }
    /// How many free blocks of each list a thread keeps.
    struct Kept {
        std::uint32_t counts[sizes];
    };
};

extern constinit thread_local RecycledLists recycledLists;

inline constexpr RecycledLists::Kept recycledKept = [] {
    RecycledLists::Kept kept{};
    for (std::size_t i = 0; i < RecycledLists::sizes; ++i) {
        const std::size_t count = RecycledLists::keptBytes / ((i + 1) * RecycledLists::step);
        kept.counts[i] = static_cast<std::uint32_t>(count < 256 ? count : 256);
    }
    return kept;
}();

/// A block of at least `size` bytes that nobody else can have, when no free one is kept.
void* AllocateFresh(std::size_t size);
/// Frees `block` when `FreeRecycled` cannot keep it on the spot.
void FreeSlowly(void* block, std::size_t size) noexcept;

inline void* AllocateRecycled(std::size_t size) {
    if constexpr (recycleBlocks) {
        if (RecycledLists::Recycled(size)) {
            RecycledLists& lists = recycledLists;
            const std::size_t index = RecycledLists::IndexOf(size);
            if (RecycledLists::FreeBlock* block = lists.heads[index]) {
                lists.heads[index] = block->next;
                --lists.counts[index];
                return block;
            }
        }
    }
    return AllocateFresh(size);
}

inline void FreeRecycled(void* block, std::size_t size) noexcept {
    if constexpr (recycleBlocks) {
        RecycledLists& lists = recycledLists;
        const std::size_t index = RecycledLists::IndexOf(size);
        if (RecycledLists::Recycled(size) && lists.keeping &&
            lists.counts[index] < recycledKept.counts[index]) {
            lists.heads[index] = ::new (block) RecycledLists::FreeBlock{lists.heads[index]};
            ++lists.counts[index];
            return;
        }
    }
    FreeSlowly(block, size);
}

/// The allocator of `MakeRecycled`.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned types are not recycled");
        return static_cast<T*>(AllocateRecycled(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) noexcept { FreeRecycled(memory, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

/// `std::make_shared`, with the object and its counts in a recycled block.
template <class T, class... Arguments>
std::shared_ptr<T> MakeRecycled(Arguments&&... arguments) {
    return std::allocate_shared<T>(RecyclingAllocator<T>(), std::forward<Arguments>(arguments)...);
}

} // namespace Velqor::Tarn::detail
