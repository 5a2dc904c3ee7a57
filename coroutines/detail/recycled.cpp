#include "coroutines/detail/recycled.hpp"

namespace Velqor::Tarn::detail {

constinit thread_local RecycledLists recycledLists{};

namespace {

// Starts keeping blocks on a thread, and gives them all back when the thread ends.
struct Keeper {
    Keeper() noexcept { recycledLists.keeping = true; }
    ~Keeper() {
        RecycledLists& lists = recycledLists;
        lists.keeping = false;
        lists.ended = true;
        for (std::size_t i = 0; i < RecycledLists::sizes; ++i) {
            while (RecycledLists::FreeBlock* block = lists.heads[i]) {
                lists.heads[i] = block->next;
                ::operator delete(block);
            }
            lists.counts[i] = 0;
        }
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;
};

} // namespace

void* AllocateFresh(std::size_t size) {
    // A recycled size gets its whole step, so the block can serve any size of that step later.
    if (recycleBlocks && RecycledLists::Recycled(size)) {
        return ::operator new((RecycledLists::IndexOf(size) + 1) * RecycledLists::step);
    }
    return ::operator new(size);
}

void FreeSlowly(void* block, std::size_t size) noexcept {
    RecycledLists& lists = recycledLists;
    if (recycleBlocks && RecycledLists::Recycled(size) && !lists.keeping && !lists.ended) {
        // The first block this thread frees: from now on it keeps blocks, and gives them back at its end.
        thread_local Keeper keeper;
        FreeRecycled(block, size);
        return;
    }
    ::operator delete(block);
}

} // namespace Velqor::Tarn::detail
