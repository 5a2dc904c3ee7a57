// The example at the top of monads/monad.hpp, as a test: a threaded computation raced against a timed wait.
#include "coroutines/block.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "monads/monad.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <semaphore>
#include <thread>

namespace Velqor::Tarn {
namespace {

using namespace std::chrono_literals;

struct TimeoutError : TarnException {
    TimeoutError() : TarnException("timed out") {}
};

// `answer` is taken by value, so the coroutine keeps the monad alive between frames; `shown` is a
// reference, so the caller's int must outlive the block. It is written only after the yielded run
// ends, so it keeps its starting 0 if play stops earlier.
Block ShowAnswer(MonadPtr<int> answer, int& shown) {
    co_yield answer->Do();
    shown = answer->Error() ? -2 : answer->Result();
}

// The composition of the example; `search` stands for the slow computation.
template <class F>
MonadPtr<int> Answer(F search, float timeoutSeconds) {
    auto compute = std::make_shared<ThreadedMonad<int>>(search);
    // This branch can win the race only with an error: the binder drops the sleep's None and
    // returns TimeoutError.
    auto timeout = Monad::Then(
        Monad::Wrap<None>([timeoutSeconds](ReturnPtr<None>) { return Coroutine::Sleep(timeoutSeconds); }),
        [](const None&) { return Monad::WithError<int>(std::make_exception_ptr(TimeoutError())); });
    // The handler does not look at the error, so a fault in `compute` would give -1 just as the
    // timeout does.
    return Monad::Catch(Monad::WhenAnyCompletedOrFaulted(compute, timeout),
                        [](const std::exception_ptr&) { return Monad::With(-1); });
}

// Resumes `executor` at 0.1 s per frame until it is empty (or ten seconds of wall time); the frames it took.
int Play(Executor& executor) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    int frames = 0;
    while (!executor.Empty() && std::chrono::steady_clock::now() < deadline) {
        ++frames;
        executor.Resume(0.1f);
        // Game time runs far ahead of wall time here; the pause gives the worker thread real time
        // to finish.
        std::this_thread::sleep_for(1ms);
    }
    return frames;
}

TEST(UsageExampleTest, AComputationThatFinishesInTimeGivesItsAnswer) {
    std::binary_semaphore done(0);
    // A timeout of 1000 s needs 10,000 frames of 0.1 s, at least ten seconds with Play's 1 ms
    // pauses, so Play's own deadline comes first.
    const MonadPtr<int> answer = Answer(
        [&done](std::stop_token) {
            done.release();
            return 42;
        },
        1000.0f);
    Executor executor;
    int shown = 0;
    ExecutorExtensions::Add(executor, ShowAnswer(answer, shown));
    Play(executor);
    EXPECT_EQ(shown, 42);
    // Waits until the worker has called release, because its lambda holds a reference to this
    // local semaphore.
    done.acquire();
}

TEST(UsageExampleTest, ATimeoutGivesTheFallbackAndAsksTheComputationToStop) {
    std::atomic<bool> stopped{false};
    const MonadPtr<int> answer = Answer(
        [&stopped](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(1ms);
            }
            stopped = true;
            return 42;
        },
        0.25f);
    Executor executor;
    int shown = 0;
    ExecutorExtensions::Add(executor, ShowAnswer(answer, shown));
    // Three steps of 0.1 s are the fewest that cover 0.25 s; the expected count is one frame more
    // than that.
    EXPECT_EQ(Play(executor), 4) << "the sleep ends in the fourth frame of 0.1 s";
    EXPECT_EQ(shown, -1);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The worker notices the stop request in its own time, possibly after the executor is empty,
    // so the flag is polled.
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(stopped);
}

} // namespace
} // namespace Velqor::Tarn
