/*
 * Runs ThreadedMonad and PoolThreadedMonad with real worker functions and checks how a value or
 * error gets back to the resuming thread. The first step of a Runner starts the function and later
 * steps poll, while semaphores and atomic flags hold the function at a chosen point, so the checks
 * need not rely on thread timing. Captured flags and semaphores are locals of the test, so a test
 * that gives up a run waits until the function is past its last use of them. The polling helpers
 * stop after ten seconds, so a worker that does not finish shows up as a failed wait.
 */
#include "monads/pool_threaded_monad.hpp"
#include "monads/threaded_monad.hpp"
#include "tests/monads/test_monads.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace Velqor::Tarn {
namespace {

using namespace std::chrono_literals;
using Testing::MessageOf;
using Testing::Runner;

// Resumes until the run ends, sleeping a little between resumes; gives up after ten seconds.
bool StepUntilEnded(Runner& runner) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // RunToEnd would not do here: it stops after 1000 resumes without sleeping, which may pass
    // before a worker has even started. The deadline is looked at between resumes, so a step that
    // ends the run late still counts as success.
    while (!runner.Step()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Spins (sleeping) until `flag` is set; false after ten seconds.
bool WaitFor(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Starts a run of `monad`, retrying while it is refused because an earlier run's function is still storing
// its outcome; the started runner, or null after ten seconds.
template <class M>
std::unique_ptr<Runner> StartWhenAccepted(const std::shared_ptr<M>& monad) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        // A refused step throws out of the coroutine, so a new Runner is made for the next try. It
        // lives on the heap because its coroutine holds references to the Runner's own counters,
        // which must stay in place when it is returned.
        auto runner = std::make_unique<Runner>(monad);
        try {
            // Refusal comes from the first step and not from Do(). This step may also end the run,
            // so callers ask Ended() before resuming further.
            runner->Step();
            return runner;
        } catch (const InvalidOperationException&) {
            std::this_thread::sleep_for(1ms);
        }
    }
    return nullptr;
}

TEST(ThreadedMonadTest, AFunctionThatReturnsAtOnceGivesItsValueWithNoError) {
    const auto monad = std::make_shared<ThreadedMonad<int>>([] { return 5; });
    Runner runner(monad);
    ASSERT_TRUE(StepUntilEnded(runner));
    EXPECT_EQ(monad->Result(), 5);
    EXPECT_FALSE(monad->Error());
}

TEST(ThreadedMonadTest, TheFunctionRunsOnAnotherThreadWhileTheResumingThreadOnlyPolls) {
    std::binary_semaphore release(0);
    std::atomic<bool> returned{false};
    std::thread::id workerThread;
    const auto monad = std::make_shared<ThreadedMonad<int>>([&] {
        workerThread = std::this_thread::get_id();
        release.acquire();
        returned = true;
        return 1;
    });
    Runner runner(monad);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(runner.Step()) << "a resume returns while the function is blocked";
    }
    release.release();
    ASSERT_TRUE(StepUntilEnded(runner));
    EXPECT_TRUE(returned);
    // The id is a plain variable, so it is read only after the run has ended, when the function is
    // done writing it.
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

TEST(ThreadedMonadTest, AThrowingFunctionFailsAndTheResultKeepsItsEarlierValue) {
    std::atomic<bool> fail{false};
    const auto monad = std::make_shared<ThreadedMonad<int>>([&fail]() -> int {
        if (fail) {
            throw std::runtime_error("worker");
        }
        return 4;
    });
    Runner first(monad);
    ASSERT_TRUE(StepUntilEnded(first));
    fail = true;
    Runner second(monad);
    ASSERT_TRUE(StepUntilEnded(second));
    EXPECT_EQ(MessageOf(monad->Error()), "worker");
    EXPECT_EQ(monad->Result(), 4);
}

TEST(ThreadedMonadTest, RunsInSequenceEachCallTheFunctionAndASuccessLeavesAnEarlierError) {
    std::atomic<int> calls{0};
    const auto monad = std::make_shared<ThreadedMonad<int>>([&calls]() -> int {
        if (++calls == 1) {
            throw std::runtime_error("first");
        }
        return calls * 10;
    });
    Runner first(monad);
    ASSERT_TRUE(StepUntilEnded(first));
    Runner second(monad);
    ASSERT_TRUE(StepUntilEnded(second));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(monad->Result(), 20);
    // Call 1 throws and call 2 returns 2 * 10 = 20. The success does not clear the stored error,
    // so a reused monad can show a new value beside an old error.
    EXPECT_EQ(MessageOf(monad->Error()), "first");
}

TEST(ThreadedMonadTest, DisposingAWaitingRunRequestsAStopAndReturnsWithoutWaitingForTheFunction) {
    std::binary_semaphore leave(0);
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    std::atomic<bool> returned{false};
    const auto monad = std::make_shared<ThreadedMonad<int>>([&](std::stop_token stop) {
        started = true;
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
        sawStop = true;
        // Stays in the function after the stop, so a dispose that joined the thread would never return.
        leave.acquire();
        returned = true;
        return 9;
    });
    Runner runner(monad);
    runner.Step();
    // Without this wait the run could be disposed before the function has begun, and a stop
    // reaching code already at work would not be tested.
    ASSERT_TRUE(WaitFor(started));
    runner.GetCoroutine().Dispose();
    EXPECT_TRUE(runner.GetCoroutine().Finished());
    EXPECT_TRUE(WaitFor(sawStop));
    // The function cannot pass leave.acquire() until the release below, so this shows that Dispose
    // came back while the function was still blocked.
    EXPECT_FALSE(returned);
    leave.release();
    // Setting the flag is the function's last use of the captured locals, so this wait also keeps
    // them alive long enough.
    EXPECT_TRUE(WaitFor(returned));
}

TEST(ThreadedMonadTest, DroppingAWaitingRunAlsoRequestsAStop) {
    std::atomic<bool> sawStop{false};
    const auto monad = std::make_shared<ThreadedMonad<int>>([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
        sawStop = true;
        return 0;
    });
    {
        // The block is driven by hand, without a Runner, so nothing here calls Dispose and the
        // stop has to come from letting go of the block at the end of the scope.
        BlockPtr block = monad->Do();
        EXPECT_TRUE(block->MoveNext());
    }
    EXPECT_TRUE(WaitFor(sawStop));
}

TEST(ThreadedMonadTest, OverlappingRunsAreRefusedUntilTheEarlierFunctionHasReturned) {
    std::binary_semaphore release(0);
    std::atomic<bool> returned{false};
    const auto monad = std::make_shared<ThreadedMonad<int>>([&] {
        release.acquire();
        returned = true;
        return 3;
    });
    Runner first(monad);
    first.Step();
    Runner overlapping(monad);
    EXPECT_THROW(overlapping.Step(), InvalidOperationException);

    // A given-up run still owns the outcome while its function works.
    first.GetCoroutine().Dispose();
    Runner afterGivingUp(monad);
    EXPECT_THROW(afterGivingUp.Step(), InvalidOperationException);

    release.release();
    // The first function must have taken its permit before the second release, since a binary
    // semaphore holds at most one. The flag is set before the outcome is stored, so a new run may
    // still be refused for a moment, which StartWhenAccepted retries.
    ASSERT_TRUE(WaitFor(returned));
    release.release();
    const std::unique_ptr<Runner> later = StartWhenAccepted(monad);
    ASSERT_TRUE(later);
    ASSERT_TRUE(later->Ended() || StepUntilEnded(*later));
    EXPECT_EQ(monad->Result(), 3);
}

TEST(PoolThreadedMonadTest, AFunctionsValueOrErrorIsHandedOverToTheBlock) {
    const auto value = std::make_shared<PoolThreadedMonad<int>>([] { return 6; });
    const auto error =
        std::make_shared<PoolThreadedMonad<int>>([]() -> int { throw std::runtime_error("pool"); });
    Runner a(value);
    Runner b(error);
    ASSERT_TRUE(StepUntilEnded(a));
    ASSERT_TRUE(StepUntilEnded(b));
    EXPECT_EQ(value->Result(), 6);
    EXPECT_FALSE(value->Error());
    EXPECT_EQ(MessageOf(error->Error()), "pool");
}

TEST(PoolThreadedMonadTest, AGivenUpRunsWorkItemStillRunsToItsEndAndStoresItsOutcome) {
    std::binary_semaphore release(0);
    std::atomic<bool> started{false};
    std::atomic<int> calls{0};
    const auto monad = std::make_shared<PoolThreadedMonad<int>>([&]() -> int {
        // The second call throws before it reaches the semaphore, so the single release below is
        // enough and the second run gives no value.
        if (++calls == 2) {
            throw std::runtime_error("second");
        }
        started = true;
        release.acquire();
        return 11;
    });
    {
        Runner givenUp(monad);
        givenUp.Step();
        ASSERT_TRUE(WaitFor(started));
        givenUp.GetCoroutine().Dispose();
    }
    release.release();
    // A new run is accepted only once the given-up item has stored its outcome; it then fails without
    // touching the result, so the result seen at its end is the given-up item's.
    const std::unique_ptr<Runner> next = StartWhenAccepted(monad);
    ASSERT_TRUE(next);
    ASSERT_TRUE(next->Ended() || StepUntilEnded(*next));
    EXPECT_EQ(monad->Result(), 11);
    EXPECT_EQ(MessageOf(monad->Error()), "second");
}

TEST(PoolThreadedMonadTest, OverlappingRunsAreRefused) {
    std::binary_semaphore release(0);
    const auto monad = std::make_shared<PoolThreadedMonad<int>>([&] {
        release.acquire();
        return 1;
    });
    Runner first(monad);
    first.Step();
    Runner overlapping(monad);
    EXPECT_THROW(overlapping.Step(), InvalidOperationException);
    release.release();
    // The refused run has not disturbed the first, which still ends with its own value once the
    // function is let go.
    ASSERT_TRUE(StepUntilEnded(first));
    EXPECT_EQ(monad->Result(), 1);
}

} // namespace
} // namespace Velqor::Tarn
