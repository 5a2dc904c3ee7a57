// The monads' hot paths: a loop of immediate iterations and an all-of over immediate members, each run within
// one resume. The "per_item" counter is the time per loop iteration or per member.
#include "coroutines/coroutine.hpp"
#include "monads/concurrent_monad.hpp"
#include "monads/loop.hpp"
#include "monads/loop_monad.hpp"
#include "monads/simple_monad.hpp"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace Velqor::Tarn;

void ReportPerItem(benchmark::State& state, double itemsPerIteration) {
    state.counters["per_item"] = benchmark::Counter(
        itemsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every effect is a `Monad::With` of the verdict, so each iteration pays for one small monad (the reducer's
// own cost) and the loop's stepping.
void BM_LoopMonadImmediate(benchmark::State& state) {
    const int iterations = static_cast<int>(state.range(0));
    const MonadPtr<int> loop = Monad::Loop(
        [iterations](int s) {
            return Monad::With(s + 1 < iterations ? Loop<>::Continue(s + 1) : Loop<>::Break(s + 1));
        },
        0);
    for (auto _ : state) {
        Coroutine coroutine(loop->Do());
        coroutine.Resume(0.016f);
        if (!coroutine.Finished() || loop->Result() != iterations) {
            state.SkipWithError("the loop did not finish within one resume");
            break;
        }
    }
    ReportPerItem(state, static_cast<double>(iterations));
}
BENCHMARK(BM_LoopMonadImmediate)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// All-of over members that are already complete: one pass starts and finishes every member.
void BM_WhenAllImmediate(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<MonadPtr<int>> members;
    for (std::size_t i = 0; i < count; ++i) {
        members.push_back(Monad::With(static_cast<int>(i)));
    }
    const MonadPtr<SharedArray<int>> all = Monad::WhenAll(members);
    for (auto _ : state) {
        Coroutine coroutine(all->Do());
        coroutine.Resume(0.016f);
        if (!coroutine.Finished() || all->Result()->size() != count) {
            state.SkipWithError("the all-of did not finish within one resume");
            break;
        }
    }
    ReportPerItem(state, static_cast<double>(count));
}
BENCHMARK(BM_WhenAllImmediate)->Arg(1'000)->Unit(benchmark::kMicrosecond);

} // namespace
