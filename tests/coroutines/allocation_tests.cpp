// Counts every allocation of the program, to prove that the runtime's hot paths allocate nothing once
// warmed up. The counting replaces the global allocation functions, hence a test program of its own.
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/detail/recycled.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <thread>

namespace {

// Initialised at compile time, so allocations made before main are counted too.
std::atomic<long> allocations{0};

void* CountedAllocate(std::size_t size) {
    // Relaxed order is enough: the count guards no other data, and the test that allocates on
    // another thread joins it before checking.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, but operator new must return a real pointer even for size 0, so
    // one byte is asked for.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The nothrow form must report failure as null, so the bad_alloc of the shared helper stops here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// All forms of delete use free, because all forms of new above take their memory from malloc.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace Velqor::Tarn {
namespace {

Block SuspendForever() {
    for (;;) {
        co_yield nullptr;
    }
}

// The passes advance time by 51 times 0.016, less than one second, so this sleep stays pending
// throughout.
Block SleepForever() {
    co_yield Coroutine::Sleep(1.0e9f);
}

// The same nested block is yielded every round, so the rounds make no new one; the yield of
// nothing then ends the pass.
Block NestForever(BlockPtr nested) {
    for (;;) {
        co_yield nested;
        co_yield nullptr;
    }
}

// Allocations made by `passes` passes of `executor` after one warm-up pass.
long AllocationsOfPasses(Executor& executor, int passes) {
    // The first pass starts the bodies, which do not run before it, and whatever it allocates
    // stays out of the count.
    executor.Resume(0.016f);
    const long before = allocations.load();
    for (int i = 0; i < passes; ++i) {
        executor.Resume(0.016f);
    }
    return allocations.load() - before;
}

TEST(AllocationTest, APassOverSuspendedCoroutinesAllocatesNothing) {
    Executor executor;
    for (int i = 0; i < 100; ++i) {
        ExecutorExtensions::Add(executor, SuspendForever());
    }
    EXPECT_EQ(AllocationsOfPasses(executor, 50), 0);
}

TEST(AllocationTest, SleepsCountingDownAllocateNothing) {
    Executor executor;
    for (int i = 0; i < 100; ++i) {
        ExecutorExtensions::Add(executor, SleepForever());
    }
    EXPECT_EQ(AllocationsOfPasses(executor, 50), 0);
}

TEST(AllocationTest, SteppingIntoAndOutOfAnAlreadyMadeNestedBlockAllocatesNothing) {
    Executor executor;
    ExecutorExtensions::Add(executor, NestForever(Coroutine::Empty()));
    ExecutorExtensions::Add(executor, NestForever(Coroutine::Sleep(0.0f)));
    EXPECT_EQ(AllocationsOfPasses(executor, 50), 0);
}

Block EndAtOnce() {
    co_return;
}

// Each round calls EndAtOnce anew and so needs a new frame, unlike NestForever.
Block NestFreshForever() {
    for (;;) {
        co_yield EndAtOnce();
        co_yield nullptr;
    }
}

TEST(AllocationTest, AFreshBlockFunctionAndTheCoroutineThatRunsItComeInOneAllocation) {
    // The -1 differs from every expected count, so a value the thread did not set would fail the
    // checks.
    long made = -1;
    long afterwards = -1;
    // A thread of its own, which has no freed blocks to reuse yet.
    std::thread([&] {
        Executor executor;
        // Three members first, so the fourth finds room in the executor's lists.
        for (int i = 0; i < 3; ++i) {
            ExecutorExtensions::Add(executor, SuspendForever());
        }
        const long before = allocations.load();
        ExecutorExtensions::Add(executor, SuspendForever());
        made = allocations.load() - before;
        afterwards = AllocationsOfPasses(executor, 10);
    }).join();
    EXPECT_EQ(made, 1) << "frame, block and coroutine";
    EXPECT_EQ(afterwards, 0);
}

TEST(AllocationTest, EnteringAndLeavingAFreshLevelReusesTheFrameItFreed) {
    // Without recycling each round's new frame would be a counted allocation, and the zero
    // expected below could not hold.
    if (!detail::recycleBlocks) {
        GTEST_SKIP() << "blocks are not recycled under the address sanitizer";
    }
    Executor executor;
    ExecutorExtensions::Add(executor, NestFreshForever());
    // The warm-up pass makes and frees the first child frame; the 50 counted passes must get along
    // with that memory.
    EXPECT_EQ(AllocationsOfPasses(executor, 50), 0);
}

// Guards the zeros expected above: if the replaced operators were not in use, the count would
// stand still and those tests would pass without proving anything.
TEST(AllocationTest, TheCountingSeesAnAllocation) {
    const long before = allocations.load();
    auto block = Coroutine::Sleep(1.0f);
    EXPECT_GT(allocations.load(), before);
}

} // namespace
} // namespace Velqor::Tarn
