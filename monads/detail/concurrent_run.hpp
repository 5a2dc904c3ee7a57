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
/// running, and a `Defer` whose one action disposes those coroutines (first member first) and empties the
/// executor. The concurrent monads' blocks derive from it and add their members and their decision.
///
/// Steps: `Begin` once at the first step and `Add` per member, then `Pass` at every step; or, for an array of
/// member wrappers, `BeginMembers`, which takes the first pass itself, then `Pass` at every later step. A
/// step that throws (a member's `Do()` or step threw) runs the clean-up before the exception leaves.
/// Disposing the block while it is suspended runs the clean-up; before the first step, or after the end,
/// disposing does nothing.
///
/// Cost: the run's coroutines live in one array, made when the first member needs one, so a run allocates
/// once for all of them; the executor refers to them without owning them, and `Release` (from the derived
/// block's destructor) empties it and ends them before anything they refer to goes. A member whose block ends
/// in its first step (an already complete monad) needs no coroutine at all.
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
            // The coroutines of the members still running, in member order; the others are finished, and
            // disposing them would do nothing.
            for (std::size_t i = 0; i < _made; ++i) {
                if (_coroutines[i] && !_coroutines[i]->Finished()) {
                    _coroutines[i]->Dispose();
                }
            }
            _executor.Clear();
        });
        _capacity = memberCount;
    }

    /// Runs `block` in the next coroutine of this run's executor. At most `memberCount` times per run.
    void Add(BlockPtr block) {
        if (_added == _capacity) {
            throw InvalidOperationException("A concurrent run was given more members than it made room for");
        }
        _Join(_MakeCoroutine(_added++, std::move(block)));
    }

    /// `Begin` for an array shape, and its first pass: makes one wrapper per member of `ms`, all in one array
    /// held in `members` (which the derived block keeps, so the wrappers outlive their coroutines; see
    /// `Release`), binds each to `owner`, and takes each member's first step, the last member first, as the
    /// pass of a private executor would. A member whose block ends at once ends there; every other gets its
    /// coroutine, takes its first step in it, and joins the executor in member order. True when no member is
    /// left running.
    template <class Member, class Owner, class T>
    bool BeginMembers(std::unique_ptr<Member[]>& members, Owner& owner, const std::vector<MonadPtr<T>>& ms,
                      const char* nullMessage) {
        const std::size_t count = ms.size();
        Begin(count);
        members = std::make_unique<Member[]>(count);
        for (std::size_t i = 0; i < count; ++i) {
            members[i].Bind(owner, ms[i], nullMessage);
        }
        _added = count;
        for (std::size_t i = count; i-- > 0;) {
            if (!members[i].StartAtOnce()) {
                // A member's coroutine resumed on its own sets the delta this step runs with, as a pass
                // would.
                _MakeCoroutine(i, BlockPtr(BlockPtr(), &members[i])).Resume(Coroutine::Delta());
            }
        }
        for (std::size_t i = 0; i < _made; ++i) {
            if (_coroutines[i] && !_coroutines[i]->Finished()) {
                _Join(*_coroutines[i]);
            }
        }
        return _executor.Empty();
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

    /// Runs `add` (which adds the members) and returns what it returns; on an exception, runs the clean-up
    /// before it leaves.
    template <class F>
    decltype(auto) Guarded(F&& add) {
        try {
            return add();
        } catch (...) {
            Finish();
            throw;
        }
    }

private:
    // The coroutine of member `index`, running `block`; the array is made at the first one.
    Coroutine& _MakeCoroutine(std::size_t index, BlockPtr block) {
        if (!_coroutines) {
            _coroutines = std::make_unique<std::optional<Coroutine>[]>(_capacity);
            _made = _capacity;
        }
        return _coroutines[index].emplace(std::move(block));
    }
    void _Join(Coroutine& coroutine) {
        _executor.Add(std::shared_ptr<IResumable>(std::shared_ptr<void>(), &coroutine));
    }

    std::unique_ptr<std::optional<Coroutine>[]> _coroutines;
    // The size of `_coroutines` once it is made, else 0.
    std::size_t _made = 0;
    std::size_t _capacity = 0;
    std::size_t _added = 0;
    Executor _executor;
    Defer _defer;
    bool _began = false;
    bool _finished = false;
};

} // namespace Velqor::Tarn::detail
