// The peers that the runtime's figures are held against: what the same work costs written directly on the
// language's coroutines, with no runtime in between. Each peer is as small as it can be while doing the same
// job as the runtime's benchmark it is paired with (see the ratio table that tarn_bench prints at the end).
#include "bench/tarn_counters.hpp"

#include <benchmark/benchmark.h>
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>
#include <vector>

namespace {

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

// The floor of an executor pass: one handle resumed after the other, nothing else.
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
    TarnBench::ReportPerMember(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_RawHandleResume)->Apply(TarnBench::MemberCounts);

// A minimal executor over bare handles: the same pass as the runtime's (newest member first, then one sweep
// that drops the finished ones), with none of its features (no blocks, nesting, errors or Delta).
class HandleListExecutor {
public:
    HandleListExecutor() = default;
    HandleListExecutor(const HandleListExecutor&) = delete;
    HandleListExecutor& operator=(const HandleListExecutor&) = delete;
    ~HandleListExecutor() {
        for (auto handle : _handles) {
            handle.destroy();
        }
    }

    void Add(std::coroutine_handle<> handle) { _handles.push_back(handle); }

    void Resume() {
        bool anyDone = false;
        for (std::size_t i = _handles.size(); i-- > 0;) {
            _handles[i].resume();
            anyDone = anyDone || _handles[i].done();
        }
        if (anyDone) {
            std::erase_if(_handles, [](std::coroutine_handle<> handle) {
                if (handle.done()) {
                    handle.destroy();
                    return true;
                }
                return false;
            });
        }
    }

private:
    std::vector<std::coroutine_handle<>> _handles;
};

void BM_HandleListExecutorPass(benchmark::State& state) {
    HandleListExecutor executor;
    for (int i = 0; i < state.range(0); ++i) {
        executor.Add(RawLoop().handle);
    }
    for (auto _ : state) {
        executor.Resume();
        benchmark::ClobberMemory();
    }
    TarnBench::ReportPerMember(state, static_cast<double>(state.range(0)));
}
BENCHMARK(BM_HandleListExecutorPass)->Apply(TarnBench::MemberCounts);

// A plain generator: each resume runs the body to its next `co_yield` and hands the value out.
class Generator {
public:
    struct promise_type {
        int value = 0;
        Generator get_return_object() {
            return Generator(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int v) noexcept {
            value = v;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };

    explicit Generator(std::coroutine_handle<promise_type> handle) noexcept : _handle(handle) {}
    Generator(Generator&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;
    Generator& operator=(Generator&&) = delete;
    ~Generator() {
        if (_handle) {
            _handle.destroy();
        }
    }

    // False once the body has ended.
    bool Next() {
        _handle.resume();
        return !_handle.done();
    }
    int Value() const noexcept { return _handle.promise().value; }

private:
    std::coroutine_handle<promise_type> _handle;
};

Generator Counting() {
    for (int i = 0;; ++i) {
        co_yield i;
    }
}

// The peer of one coroutine resumed on its own (`BM_CoroutineResume`).
void BM_GeneratorResume(benchmark::State& state) {
    Generator generator = Counting();
    for (auto _ : state) {
        generator.Next();
        benchmark::DoNotOptimize(generator.Value());
    }
}
BENCHMARK(BM_GeneratorResume);

// A task whose `co_await` of a child runs the child at once by symmetric transfer and goes back to the parent
// the same way when the child ends: the least that entering and leaving a fresh nested level costs.
class NestTask {
public:
    struct promise_type {
        std::coroutine_handle<> continuation = std::noop_coroutine();

        NestTask get_return_object() {
            return NestTask(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct BackToParent {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                    return self.promise().continuation;
                }
                void await_resume() noexcept {}
            };
            return BackToParent{};
        }
        void return_void() noexcept {}
        void unhandled_exception() { std::terminate(); }
    };

    explicit NestTask(std::coroutine_handle<promise_type> handle) noexcept : _handle(handle) {}
    NestTask(NestTask&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    NestTask(const NestTask&) = delete;
    NestTask& operator=(const NestTask&) = delete;
    NestTask& operator=(NestTask&&) = delete;
    ~NestTask() {
        if (_handle) {
            _handle.destroy();
        }
    }

    void Resume() { _handle.resume(); }

    // Awaiting a task runs it nested: the parent goes on when it ends.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        _handle.promise().continuation = parent;
        return _handle;
    }
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<promise_type> _handle;
};

NestTask Leaf() {
    co_return;
}

NestTask NestLeafForever() {
    for (;;) {
        co_await Leaf();
        co_await std::suspend_always{};
    }
}

// The peer of `BM_NestedFreshLevel`: one resume enters a fresh nested level that ends at once and goes back
// out.
void BM_SymmetricTransferNest(benchmark::State& state) {
    NestTask task = NestLeafForever();
    const long long before = TarnBench::Allocations();
    for (auto _ : state) {
        task.Resume();
    }
    TarnBench::ReportAllocations(state, before);
}
BENCHMARK(BM_SymmetricTransferNest);

} // namespace
