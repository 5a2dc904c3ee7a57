#pragma once

#include "coroutines/coroutine.hpp"
#include "coroutines/defer.hpp"
#include "coroutines/executor.hpp"
#include "coroutines/i_block.hpp"
#include "monads/detail/run_block.hpp"
#include "monads/i_monad.hpp"

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Velqor::Tarn::detail {

/// What one run of a concurrent monad owns: a private executor holding one coroutine per member still
/// running, and a `Defer` whose one action disposes those coroutines (first added first) and empties the
/// executor. The concurrent monads' blocks derive from it and add their members and their decision.
///
/// Steps: `Begin` once at the first step, `Add` per member, then `Pass` at every step. A pass that throws
/// (a member's step threw) runs the clean-up before the exception leaves. Disposing the block while it is
/// suspended runs the clean-up; before the first step, or after the end, disposing does nothing.
///
/// Cost: the run's coroutines live in one array made by `Begin`, so a run allocates once for all of them; the
/// executor refers to them without owning them, and `Release` (from the derived block's destructor) empties
/// it and ends them before anything they refer to goes.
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

    /// Registers the clean-up on the run's `Defer` and makes room for `memberCount` coroutines.
    void Begin(std::size_t memberCount) {
        _began = true;
        _defer.Add([this] {
            for (const auto& member : _executor) {
                // Every entry is one of this run's coroutines (see `Add`).
                static_cast<Coroutine&>(*member).Dispose();
            }
            _executor.Clear();
        });
        _coroutines = std::make_unique<std::optional<Coroutine>[]>(memberCount);
        _capacity = memberCount;
    }

    /// Runs `block` in the next coroutine of this run's executor. At most `memberCount` times per run.
    void Add(BlockPtr block) {
        if (_added == _capacity) {
            throw InvalidOperationException("A concurrent run was given more members than it made room for");
        }
        Coroutine& coroutine = _coroutines[_added++].emplace(std::move(block));
        _executor.Add(std::shared_ptr<IResumable>(std::shared_ptr<void>(), &coroutine));
    }

    /// `Begin` for an array shape: makes one wrapper per member of `ms`, all in one array held in `members`
    /// (which the derived block keeps, so the wrappers outlive their coroutines; see `Release`), binds each
    /// to `owner` and adds them in member order.
    template <class Member, class Owner, class T>
    void BeginMembers(std::unique_ptr<Member[]>& members, Owner& owner, const std::vector<MonadPtr<T>>& ms,
                      const char* nullMessage) {
        Begin(ms.size());
        members = std::make_unique<Member[]>(ms.size());
        for (std::size_t i = 0; i < ms.size(); ++i) {
            members[i].Bind(owner, ms[i], nullMessage);
            Add(BlockPtr(BlockPtr(), &members[i]));
        }
    }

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

    /// For the derived block's destructor: a run dropped while suspended is given up like a disposed one;
    /// then the coroutines end before the derived block's own members, which they may refer to, go.
    void Release() noexcept {
        try {
            Finish();
        } catch (...) {
            // A destructor cannot report it; disposing the block first is the way to see such an error.
        }
        _executor.Clear();
        _coroutines.reset();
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
    std::unique_ptr<std::optional<Coroutine>[]> _coroutines;
    std::size_t _capacity = 0;
    std::size_t _added = 0;
    Executor _executor;
    Defer _defer;
    bool _began = false;
    bool _finished = false;
};

} // namespace Velqor::Tarn::detail
