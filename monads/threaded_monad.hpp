#pragma once

#include "coroutines/defer.hpp"
#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/detail/threaded_outcome.hpp"
#include "monads/detail/worker_threads.hpp"
#include "monads/i_monad.hpp"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace Velqor::Tarn {

/// Runs a blocking function on a thread of its own, made for each run, while the coroutine that runs the
/// monad's block polls once per resume and never waits.
///
/// - The function takes nothing or a `std::stop_token`. It returns the result; any exception it throws
///   becomes `Error()` (with `Result()` unchanged). A later successful run stores the new result and leaves
///   an earlier run's `Error()` in place.
/// - First step: starts the thread, then registers on the run's `Defer` an action that asks a still running
///   thread to stop. The run ends in the first step (possibly the first one) that finds the function done.
/// - Giving the run up (disposing its block, or dropping it before it ends) requests a stop through the
///   token and returns at once: a thread cannot be aborted safely, so the function stops when it looks at its
///   token, or runs to its end. The worker keeps the monad alive and still stores its outcome.
/// - Hand-over: the worker stores the outcome, then marks the run done with release ordering; the block reads
///   the mark with acquire ordering before it lets anyone read the outcome.
/// - One run at a time: starting a run while an earlier run's function is still working (also one given
///   up) raises `InvalidOperationException` out of the step, so the outcome is never written by two threads.
///
/// @warning Read `Result()` and `Error()` only after a run has ended (or its function has returned): the
/// worker writes them from its thread.
/// At exit, functions still running are asked to stop and waited for (see `detail::WorkerThreads`).
/// Cost: one thread per run.
template <class T>
class ThreadedMonad final : public detail::ThreadedOutcome<T>,
                            public std::enable_shared_from_this<ThreadedMonad<T>> {
public:
    using Func = std::function<T(std::stop_token)>;

    /// Stores `func`, a function that takes nothing or a `std::stop_token` and returns T. Nothing runs yet.
    template <class F>
    requires std::is_invocable_v<F&, std::stop_token> || std::is_invocable_v<F&>
    explicit ThreadedMonad(F func) : _func(_Adapt(std::move(func))) {}

    /// A fresh block for one run; allocates it. The thread starts at its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    // What the worker and the block share for one run; the worker's copy keeps it alive past a given-up run.
    struct RunState {
        std::stop_source stop;
        std::atomic<bool> done{false};
    };

    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<ThreadedMonad> monad) noexcept : _monad(std::move(monad)) {}
        ~Run() override { _GiveUp(); }

        bool MoveNext() override {
            if (_ended) {
                return false;
            }
            if (!_state) {
                _Start();
            }
            if (!_state->done.load(std::memory_order_acquire)) {
                return Suspend();
            }
            _state.reset();
            _ended = true;
            _defer.Dispose();
            return End();
        }

        void Dispose() override { _GiveUp(); }

    private:
        void _Start() {
            ThreadedMonad& monad = *_monad;
            if (!monad.TryClaim()) {
                _ended = true;
                throw InvalidOperationException(
                    "A ThreadedMonad runs once at a time: an earlier run's function is still working");
            }
            auto state = std::make_shared<RunState>();
            try {
                detail::WorkerThreads::Shared().Start(
                    state->stop,
                    [monad = _monad, state](std::stop_token token) { monad->_Work(token, *state); });
            } catch (...) {
                monad.Unclaim();
                _ended = true;
                _defer.Dispose();
                throw;
            }
            _state = state;
            _defer.Add([state] {
                if (!state->done.load(std::memory_order_acquire)) {
                    state->stop.request_stop();
                }
            });
        }

        void _GiveUp() noexcept {
            if (_ended) {
                return;
            }
            _ended = true;
            _state.reset();
            _defer.Dispose();
        }

        std::shared_ptr<ThreadedMonad> _monad;
        Defer _defer;
        std::shared_ptr<RunState> _state;
        bool _ended = false;
    };

    template <class F>
    static Func _Adapt(F func) {
        if constexpr (std::is_invocable_v<F&, std::stop_token>) {
            return Func(std::move(func));
        } else {
            return [func = std::move(func)](std::stop_token) mutable -> T {
                return func();
            };
        }
    }

    // Runs on the worker thread; nothing escapes it.
    void _Work(std::stop_token token, RunState& state) noexcept {
        this->Work([&] { return _func(std::move(token)); }, state.done);
    }

    const Func _func;
};

} // namespace Velqor::Tarn
