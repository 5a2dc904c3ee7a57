// Monads: asynchronous operations that end with a result or an error, composed before they run.
// Sequencing (Then, Map), recovery (Catch), a loop, a wait on a condition, a completion source set
// from outside, and the all-of, wait-all and first-completed combinators. Exits 0 when every
// outcome is the one expected.
#include "coroutines/tarn.hpp"
#include "monads/monad.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Velqor::Tarn;

namespace {

int failures = 0;

void Expect(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    failures += ok ? 0 : 1;
}

// A monad that takes `frames` resumes and then succeeds with `value`.
MonadPtr<int> After(int frames, int value) {
    return Monad::Wrap<int>([frames, value](ReturnPtr<int> result) -> Block {
        for (int i = 0; i < frames; ++i) {
            co_yield nullptr;
        }
        result->Accept(value);
    });
}

// A block that runs a monad: it goes on in the step in which the monad ends.
Block ShowPrice(MonadPtr<int> price, int& shown) {
    co_yield price->Do();
    shown = price->Error() ? -1 : price->Result();
}

// Runs `monad` to its end on a coroutine of its own, resuming at 0.1 s a frame; the frames it took.
template <class T>
int Run(const MonadPtr<T>& monad) {
    Coroutine coroutine(monad->Do());
    int frames = 0;
    while (!coroutine.Finished()) {
        ++frames;
        coroutine.Resume(0.1f);
    }
    return frames;
}

} // namespace

int main() {
    // Sequencing: the second step is made from the first one's result.
    auto price = Monad::Then(After(2, 20), [](int base) { return After(1, base + 5); });
    auto label = Monad::Map(price, [](int total) { return "total " + std::to_string(total); });
    Expect(Run(label) == 4 && label->Result() == "total 25", "Then and Map: 25 after four frames");
    int shown = 0;
    Executor executor;
    ExecutorExtensions::Add(executor, ShowPrice(price, shown));
    while (!executor.Empty()) {
        executor.Resume(0.1f);
    }
    Expect(shown == 25, "a block that yields a monad's run reads its result when it ends");

    // Errors travel as values: the first failure skips the rest, Catch turns it into a fallback.
    auto broken = Monad::Then(Monad::WithError<int>(std::make_exception_ptr(std::runtime_error("offline"))),
                              [](int v) { return Monad::With(v * 2); });
    Run(broken);
    Expect(broken->Error() != nullptr, "an error passes through Then without calling it");
    auto recovered = Monad::Catch(broken, [](const std::exception_ptr&) { return Monad::With(-1); });
    Run(recovered);
    Expect(!recovered->Error() && recovered->Result() == -1, "Catch recovers with -1");

    // A loop: the reducer makes each iteration's monad from the state; Break ends it.
    auto sum = Monad::Loop(
        [](int total) {
            return Monad::With(total < 100 ? Loop<>::Continue(total + 7) : Loop<>::Break(total));
        },
        0);
    Expect(Run(sum) == 1 && sum->Result() == 105, "Loop: 105 within one resume");

    // Waiting for a condition, and a completion source that other code completes.
    int ticks = 0;
    auto third = Monad::Wait([&ticks] { return ++ticks < 3; });
    Expect(Run(third) == 3, "Wait: ends in the resume its condition turns false");

    MonadCompletionSource<std::string> reply;
    Coroutine waiting(reply.Monad()->Do());
    waiting.Resume(0.1f);
    reply.Accept("pong");
    waiting.Resume(0.1f);
    Expect(waiting.Finished() && reply.Monad()->Result() == "pong",
           "a completion source completed from outside");

    // Side by side on one thread: all of them, each outcome, or the first to finish.
    auto all = Monad::WhenAll({After(3, 1), After(1, 2), After(2, 3)});
    Expect(Run(all) == 4 && *all->Result() == std::vector<int>{1, 2, 3}, "WhenAll: every result, in order");

    auto statuses =
        Monad::WaitAll({After(1, 1), Monad::WithError<int>(std::make_exception_ptr(std::logic_error("no")))});
    Run(statuses);
    Expect((*statuses->Result())[0].Result() == 1 && (*statuses->Result())[1].Error() != nullptr,
           "WaitAll: each member's outcome, failures included");

    auto first = Monad::WhenAnyCompleted(After(5, 50), After(2, 20));
    Expect(Run(first) == 3 && first->Result() == 20, "WhenAnyCompleted: the quicker member wins");

    return failures == 0 ? 0 : 1;
}
