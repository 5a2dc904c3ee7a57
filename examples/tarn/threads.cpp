// Work on other threads, polled from a coroutine that never blocks: a thread per run that can be
// asked to stop, a work item of the shared pool, and a race against a timeout that gives up the
// slow computation. Exits 0 when every outcome is the one expected.
#include "coroutines/tarn.hpp"
#include "monads/monad.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <thread>

using namespace Velqor::Tarn;
using namespace std::chrono_literals;

namespace {

struct TimeoutError : TarnException {
    TimeoutError() : TarnException("timed out") {}
};

// A monad that fails with TimeoutError after `seconds` of resume time.
MonadPtr<int> Timeout(float seconds) {
    return Monad::Then(
        Monad::Wrap<None>([seconds](ReturnPtr<None>) { return Coroutine::Sleep(seconds); }),
        [](const None&) { return Monad::WithError<int>(std::make_exception_ptr(TimeoutError())); });
}

// Resumes until `monad` has ended, as a game would once per frame (here every millisecond, with a
// frame time of 0.1 s), and gives up after five seconds of real time.
template <class T>
bool Run(const MonadPtr<T>& monad) {
    Coroutine coroutine(monad->Do());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!coroutine.Finished() && std::chrono::steady_clock::now() < deadline) {
        coroutine.Resume(0.1f);
        std::this_thread::sleep_for(1ms);
    }
    return coroutine.Finished();
}

} // namespace

int main() {
    int failures = 0;

    // A thread of its own for the run; its result is read once the run has ended.
    auto sum = std::make_shared<ThreadedMonad<long>>([] {
        long total = 0;
        for (long i = 1; i <= 1000; ++i) {
            total += i;
        }
        return total;
    });
    const bool sumOk = Run(MonadPtr<long>(sum)) && !sum->Error() && sum->Result() == 500500;
    std::printf("%s a thread per run: %ld\n", sumOk ? "ok  " : "FAIL", sum->Result());
    failures += sumOk ? 0 : 1;

    // The shared pool: threads are reused across runs.
    auto squared = std::make_shared<PoolThreadedMonad<int>>([] { return 12 * 12; });
    const bool poolOk = Run(MonadPtr<int>(squared)) && squared->Result() == 144;
    std::printf("%s a pool work item: %d\n", poolOk ? "ok  " : "FAIL", squared->Result());
    failures += poolOk ? 0 : 1;

    // A race: the timeout wins, the computation's run is given up and its thread asked to stop.
    std::atomic<bool> stopped{false};
    auto endless = std::make_shared<ThreadedMonad<int>>([&stopped](std::stop_token stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(1ms);
        }
        stopped = true;
        return 0;
    });
    auto answer = Monad::Catch(Monad::WhenAnyCompletedOrFaulted(MonadPtr<int>(endless), Timeout(0.3f)),
                               [](const std::exception_ptr&) { return Monad::With(-1); });
    const bool raceOk = Run(answer) && answer->Result() == -1;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!stopped && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    std::printf("%s a timeout gives -1 and stops the computation\n", raceOk && stopped ? "ok  " : "FAIL");
    failures += raceOk && stopped ? 0 : 1;

    return failures == 0 ? 0 : 1;
}
