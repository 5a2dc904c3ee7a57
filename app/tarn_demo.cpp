// One executor, resumed ten times a second of simulated time: a fuse that sleeps, a task that nests a
// countdown, a watcher that joins another coroutine, and a Defer that cleans up at the end.
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/defer.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "coroutines/resumable_extensions.hpp"

#include <cstdio>
#include <memory>

namespace {

using namespace Velqor::Tarn;

float simulatedTime = 0.0f;

void Say(const char* who, const char* what) {
    std::printf("[%4.1f s] %-8s %s\n", simulatedTime, who, what);
}

Block Fuse(float seconds) {
    Say("fuse", "lit");
    co_yield Coroutine::Sleep(seconds);
    Say("fuse", "boom");
}

Block Countdown(int from) {
    for (int i = from; i > 0; --i) {
        std::printf("[%4.1f s] %-8s %d\n", simulatedTime, "count", i);
        co_yield Coroutine::Sleep(0.2f);
    }
}

Block Task() {
    Say("task", "starts a countdown (nested block)");
    co_yield Countdown(3);
    Say("task", "countdown over, carries on in the same resume");
}

Block Watcher(std::shared_ptr<Coroutine> watched) {
    Say("watcher", "joins the task");
    co_yield ResumableExtensions::Join(watched);
    Say("watcher", "saw the task finish");
}

} // namespace

int main() {
    Executor executor;
    Defer cleanUp;
    cleanUp.Add([] { Say("defer", "added first, runs last"); });
    cleanUp.Add([&executor] {
        Say("defer", "clears the executor");
        executor.Clear();
    });

    ExecutorExtensions::Add(executor, Fuse(0.8f));
    // The task is driven by the watcher's join, not by the executor.
    auto task = std::make_shared<Coroutine>(Task());
    ExecutorExtensions::Add(executor, Watcher(task));

    constexpr float delta = 0.1f;
    for (int frame = 0; frame < 12; ++frame) {
        executor.Resume(delta);
        simulatedTime += delta;
    }
    std::printf("%zu coroutine(s) left in the executor\n", executor.Count());
    cleanUp.Dispose();
    return executor.Empty() ? 0 : 1;
}
