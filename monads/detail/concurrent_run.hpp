#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/defer.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/executor_extensions.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"

#include <exception>
#include <utility>

namespace Velqor::Tarn::detail {

/// What one run of a concurrent monad owns: a private executor holding one coroutine per member still
/// running, and a `Defer` whose one action disposes those coroutines (first added first) and empties the
/// executor. The concurrent monads' blocks derive from it and add their members and their decision.
///
/// Steps: `Begin` once at the first step, `Add` per member, then `Pass` at every step. A pass that throws
/// (a member's step threw) runs the clean-up before the exception leaves. Disposing the block while it is
/// suspended runs the clean-up; before the first step, or after the end, disposing does nothing.
class ConcurrentRun : public RunBlock {
public:
    ConcurrentRun() = default;
    ConcurrentRun(const ConcurrentRun&) = delete;
    ConcurrentRun& operator=(const ConcurrentRun&) = delete;

    void Dispose() override { Finish(); }

protected:
    /// True once the run has begun and not yet finished.
    bool Running() const noexcept { return _began && !_finished; }
    /// True once the run has finished (ended or disposed).
    bool Finished() const noexcept { return _finished; }

    /// Registers the clean-up on the run's `Defer`.
    void Begin() {
        _began = true;
        _defer.Add([this] {
            for (const auto& member : _executor) {
                // Every entry is one of this run's coroutines (see `Add`).
                static_cast<Coroutine&>(*member).Dispose();
            }
            _executor.Clear();
        });
    }

    /// Runs `block` in a new coroutine of this run's executor.
    void Add(BlockPtr block) { ExecutorExtensions::Add(_executor, std::move(block)); }

    /// One pass of the executor with the running step's delta; true when no member is left running.
    bool Pass() {
        try {
            _executor.Resume(Coroutine::Delta());
        } catch (...) {
            Finish();
            throw;
        }
        return _executor.Empty();
    }

    /// Runs the clean-up once and ends the run.
    void Finish() {
        if (!Running()) {
            return;
        }
        _finished = true;
        _defer.Dispose();
    }

    /// Finishes and ends the block.
    bool EndRun() {
        Finish();
        _finished = true;
        return End();
    }

    /// For the derived block's destructor: a run dropped while suspended is given up like a disposed one, and
    /// its member coroutines go before the derived block's own members, which the wrappers refer to.
    void Release() noexcept {
        try {
            Finish();
        } catch (...) {
            // A destructor cannot report it; disposing the block first is the way to see such an error.
        }
        _executor.Clear();
    }

    /// Runs `add` (which adds the members); on an exception, runs the clean-up before it leaves.
    template <class F>
    void Guarded(F&& add) {
        try {
            add();
        } catch (...) {
            Finish();
            throw;
        }
    }

private:
    Executor _executor;
    Defer _defer;
    bool _began = false;
    bool _finished = false;
};

} // namespace Velqor::Tarn::detail
