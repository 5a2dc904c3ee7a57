#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"

#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>

namespace Velqor::Tarn {
namespace {

constexpr int depth = 100'000;
// Far less than 100,000 nested calls would need, so any recursion in stepping or disposal overflows it.
constexpr std::size_t smallStack = 256 * 1024;

struct Counters {
    int ended = 0;
    int cleanedUp = 0;
};

class CleanUpCounter {
public:
    explicit CleanUpCounter(Counters& counters) : _counters(counters) {}
    ~CleanUpCounter() { ++_counters.cleanedUp; }
    CleanUpCounter(const CleanUpCounter&) = delete;
    CleanUpCounter& operator=(const CleanUpCounter&) = delete;

private:
    Counters& _counters;
};

Block Nest(int level, Counters& counters) {
    CleanUpCounter counter(counters);
    if (level == 0) {
        co_yield nullptr;
    } else {
        co_yield Nest(level - 1, counters);
    }
    ++counters.ended;
}

// Runs `work` on a thread of its own with a small stack and rethrows what it threw.
void RunOnSmallStack(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, smallStack), 0);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
            auto* running = static_cast<Job*>(argument);
            try {
                (*running->work)();
            } catch (...) {
                running->error = std::current_exception();
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    if (job.error) {
        std::rethrow_exception(job.error);
    }
}

TEST(DeepNestingTest, AHundredThousandNestedBlocksRunAndUnwindWithoutGrowingTheCallStack) {
    Counters counters;
    bool suspendedFirst = false;
    bool finishedAfter = false;
    RunOnSmallStack([&] {
        Coroutine coroutine(Nest(depth, counters));
        coroutine.Resume(0.1f);
        suspendedFirst = !coroutine.Finished();
        coroutine.Resume(0.1f);
        finishedAfter = coroutine.Finished();
    });
    EXPECT_TRUE(suspendedFirst);
    EXPECT_TRUE(finishedAfter);
    EXPECT_EQ(counters.ended, depth + 1);
    EXPECT_EQ(counters.cleanedUp, depth + 1);
}

Block EndAtOnce(Counters& counters) {
    ++counters.ended;
    co_return;
}

// Ends in the step it starts in, after `count` fresh blocks that each end at once.
Block ManyFreshChildren(int count, Counters& counters) {
    CleanUpCounter counter(counters);
    for (int i = 0; i < count; ++i) {
        co_yield EndAtOnce(counters);
    }
}

// A chain `level` deep of fresh blocks that all end in the step they start in.
Block EndingChain(int level, Counters& counters) {
    CleanUpCounter counter(counters);
    if (level > 0) {
        co_yield EndingChain(level - 1, counters);
    }
    ++counters.ended;
}

TEST(DeepNestingTest, AHundredThousandFreshBlocksEndingInOneStepDoNotGrowTheCallStack) {
    // Blocks run inline hand the thread to each other; without tail calls each hand-over is a call, so a long
    // run of them within one step must still go back to the step before the stack runs out.
    struct Case {
        const char* name;
        Block (*make)(Counters&);
        int ended;
        int cleanedUp;
    };
    const Case cases[] = {
        {"one after another", [](Counters& c) { return ManyFreshChildren(depth, c); }, depth, 1},
        {"one inside another", [](Counters& c) { return EndingChain(depth, c); }, depth + 1, depth + 1},
    };
    for (const Case& test : cases) {
        Counters counters;
        bool finished = false;
        RunOnSmallStack([&] {
            Coroutine coroutine(test.make(counters));
            coroutine.Resume(0.1f);
            finished = coroutine.Finished();
        });
        EXPECT_TRUE(finished) << test.name;
        EXPECT_EQ(counters.ended, test.ended) << test.name;
        EXPECT_EQ(counters.cleanedUp, test.cleanedUp) << test.name;
    }
}

TEST(DeepNestingTest, DisposingAHundredThousandNestedBlocksDoesNotGrowTheCallStack) {
    Counters counters;
    RunOnSmallStack([&] {
        Coroutine coroutine(Nest(depth, counters));
        coroutine.Resume(0.1f);
        coroutine.Dispose();
    });
    EXPECT_EQ(counters.ended, 0);
    EXPECT_EQ(counters.cleanedUp, depth + 1);
}

TEST(DeepNestingTest, DestroyingASuspendedDeepCoroutineDoesNotGrowTheCallStack) {
    Counters counters;
    RunOnSmallStack([&] {
        Coroutine coroutine(Nest(depth, counters));
        coroutine.Resume(0.1f);
    });
    EXPECT_EQ(counters.cleanedUp, depth + 1);
}

} // namespace
} // namespace Velqor::Tarn
