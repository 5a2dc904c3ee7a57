// Runs one coroutine to its end on an executor; exits 0 when the runtime behaved.
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"

#include <cstdio>

namespace {

Velqor::Tarn::Block Wait(int& steps) {
    ++steps;
    co_yield Velqor::Tarn::Coroutine::Sleep(0.25f);
    ++steps;
}

} // namespace

int main() {
    int steps = 0;
    Velqor::Tarn::Executor executor;
    auto coroutine = Velqor::Tarn::ExecutorExtensions::Add(executor, Wait(steps));
    for (int resume = 0; resume < 4; ++resume) {
        executor.Resume(0.1f);
    }
    const bool ok = coroutine->Finished() && executor.Empty() && steps == 2;
    std::printf("tarn consumer: %s\n", ok ? "ok" : "wrong");
    return ok ? 0 : 1;
}
