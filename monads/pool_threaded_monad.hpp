#pragma once

#include "coroutines/exceptions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/detail/shared_self.hpp"
#include "monads/detail/thread_pool.hpp"
#include "monads/detail/threaded_outcome.hpp"
#include "monads/i_monad.hpp"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace Velqor::Tarn {

/// Runs a blocking function as a work item of the process-wide thread pool, while the coroutine that runs the
/// monad's block polls a flag once per resume and never waits.
///
/// - The function's value becomes `Result()`; any exception it throws becomes `Error()`.
/// - Hand-over: the work item stores the outcome, then sets the run's done flag with release ordering; the
///   block reads it with acquire ordering on every step and ends in the first step that sees it set.
/// - Giving the run up (disposing its block) does not stop the work item: it runs to its end and still stores
///   its outcome in the monad, which it keeps alive.
/// - One run at a time: starting a run while an earlier run's work item is queued or running (also one given
///   up) raises `InvalidOperationException` out of the step.
///
/// @warning Read `Result()` and `Error()` only after a run has ended: the work item writes them from a pool
/// thread.
/// Cost: one queued item per run; pool threads are reused (see `detail::ThreadPool`).
template <class T>
class PoolThreadedMonad final : public detail::ThreadedOutcome<T>,
                                public std::enable_shared_from_this<PoolThreadedMonad<T>> {
public:
    using Func = std::function<T()>;

    /// Stores `func`; nothing runs yet.
    explicit PoolThreadedMonad(Func func) : _func(std::move(func)) {}

    /// A fresh block for one run; allocates it. The item is queued at its first step.
    BlockPtr Do() override { return std::make_shared<Run>(detail::SharedSelf(*this)); }

private:
    // Shared between the block and the work item.
    struct RunState {
        std::shared_ptr<PoolThreadedMonad> monad;
        std::atomic<bool> done{false};
    };

    class Run final : public detail::RunBlock {
    public:
        explicit Run(std::shared_ptr<PoolThreadedMonad> monad) noexcept : _monad(std::move(monad)) {}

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
            return End();
        }

    private:
        void _Start() {
            if (!_monad->TryClaim()) {
                _ended = true;
                throw InvalidOperationException(
                    "A PoolThreadedMonad runs once at a time: an earlier run's work item is still pending");
            }
            auto state = std::make_shared<RunState>();
            state->monad = _monad;
            _state = state;
            try {
                // Whether the pool took the item is not consulted: it refuses only while the process exits.
                detail::ThreadPool::Shared().Queue([state] { state->monad->_Work(*state); });
            } catch (...) {
                _monad->Unclaim();
                _state.reset();
                _ended = true;
                throw;
            }
        }

        std::shared_ptr<PoolThreadedMonad> _monad;
        std::shared_ptr<RunState> _state;
        bool _ended = false;
    };

    // Runs on a pool thread; nothing escapes it.
    void _Work(RunState& state) noexcept {
        this->Work([this] { return _func(); }, state.done);
    }

    Func _func;
};

} // namespace Velqor::Tarn
