// The cost of one executor pass against the floor set by raw coroutine handles. Figures are per pass; divide
// by the member count for the cost per coroutine.
#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"

#include <benchmark/benchmark.h>
#include <coroutine>
#include <exception>
#include <vector>

namespace {

using namespace Velqor::Tarn;

// The least a resumable coroutine can be: a handle that suspends again at once.
struct RawTask {
    struct promise_type {
        RawTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

RawTask RawLoop() {
    for (;;) {
        co_await std::suspend_always{};
    }
}

void BM_RawHandleResume(benchmark::State& state) {
    std::vector<std::coroutine_handle<>> handles;
    for (int i = 0; i < state.range(0); ++i) {
        handles.push_back(RawLoop().handle);
    }
    for (auto _ : state) {
        for (auto handle : handles) {
            handle.resume();
        }
        benchmark::ClobberMemory();
    }
    for (auto handle : handles) {
        handle.destroy();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawHandleResume)->Arg(100)->Arg(1000)->Arg(10000);

Block SuspendForever() {
    for (;;) {
        co_yield nullptr;
    }
}

Block SleepLong() {
    co_yield Coroutine::Sleep(1.0e9f);
}

void BM_ExecutorPass(benchmark::State& state) {
    Executor executor;
    for (int i = 0; i < state.range(0); ++i) {
        ExecutorExtensions::Add(executor, SuspendForever());
    }
    for (auto _ : state) {
        executor.Resume(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExecutorPass)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SleepPass(benchmark::State& state) {
    Executor executor;
    for (int i = 0; i < state.range(0); ++i) {
        ExecutorExtensions::Add(executor, SleepLong());
    }
    for (auto _ : state) {
        executor.Resume(0.016f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SleepPass)->Arg(10000);

Block NestEmptyForever() {
    const BlockPtr& empty = Coroutine::Empty();
    for (;;) {
        co_yield empty;
        co_yield nullptr;
    }
}

// One resume that enters a nested block that ends at once and goes back out to the yielding block.
void BM_NestedEnterExit(benchmark::State& state) {
    Coroutine coroutine(NestEmptyForever());
    for (auto _ : state) {
        coroutine.Resume(0.016f);
    }
}
BENCHMARK(BM_NestedEnterExit);

} // namespace

BENCHMARK_MAIN();
