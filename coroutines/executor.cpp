#include "coroutines/executor.hpp"

#include "coroutines/detail/coroutine_step.hpp"
#include "coroutines/detail/finish_epoch.hpp"
#include "coroutines/exceptions.hpp"

#include <algorithm>
#include <utility>

namespace Velqor::Tarn {

namespace {

// The cell of every member that is not a coroutine, and of a slot emptied during a pass: its word never
// reads idle, so the pass takes the member's full step. Only ever read.
constinit detail::StepCell otherCell{nullptr, detail::Step::ownWord};

// How many members ahead a pass fetches a member's cell: enough to hide a trip to far memory behind the
// steps in between.
constexpr std::size_t lookAhead = 32;

} // namespace

void Executor::Resume(float delta) {
    if (_inPass) {
        throw InvalidOperationException("An executor cannot be resumed during its own pass");
    }
    _inPass = true;
    try {
        // Each member's own Resume would set this same delta and put it back; setting it once is the same.
        const Coroutine::DeltaScope deltaScope(delta);
        // Indexed afresh each time: a member's Add may move the list (it only appends, so every index stays
        // valid during the pass).
        // The member at `base - back`; the index is worked out only off the direct path.
        const auto step = [this, delta](size_type base, size_type back) {
            detail::StepCell* const cell = _cells[base - back];
            bool resumed = false;
            if (detail::StepDirect(cell, resumed)) [[likely]] {
                return;
            }
            if (resumed) {
                _AfterDirect(base - back, cell);
            } else {
                _StepOther(base, back, cell, delta);
            }
        };
        // The cell of the member `lookAhead` steps on is fetched while this one runs: members live in
        // allocations of their own, so with many of them their lines come from far memory. Four members a
        // round, so the loop's own work is shared.
        size_type i = _cells.size();
        for (; i >= lookAhead + 4; i -= 4) {
            __builtin_prefetch(_cells[i - 1 - lookAhead], 1);
            step(i, 1);
            __builtin_prefetch(_cells[i - 2 - lookAhead], 1);
            step(i, 2);
            __builtin_prefetch(_cells[i - 3 - lookAhead], 1);
            step(i, 3);
            __builtin_prefetch(_cells[i - 4 - lookAhead], 1);
            step(i, 4);
        }
        for (; i > 0; --i) {
            step(i, 1);
        }
        _Sweep();
    } catch (...) {
        _EndPass();
        throw;
    }
    _EndPass();
}

void Executor::_AfterDirect(size_type index, detail::StepCell* cell) {
    // The cell's coroutine: the one whose step this was, even if it was removed during the step (the pass
    // keeps it alive).
    Coroutine& coroutine = *cell->owner;
    coroutine._AfterDirectStep(true);
    _AfterCoroutineStep(index, coroutine);
}

void Executor::_StepOther(size_type base, size_type back, detail::StepCell* cell, float delta) {
    const size_type index = base - back;
    // A coroutine's cell names its coroutine, so its step needs no look at the member list.
    if (Coroutine* coroutine = cell->owner) {
        coroutine->_Step(true);
        _AfterCoroutineStep(index, *coroutine);
    } else if (IResumable* resumable = _resumables[index].resumable.get()) {
        resumable->Resume(delta);
    }
}

void Executor::_AfterCoroutineStep(size_type index, Coroutine& coroutine) noexcept {
    _sweepDue |= coroutine.Finished();
    // Where the next pass looks first: the cell that now holds the coroutine's step state, the anchor frame's
    // while that frame is current (the next step may be a resume of it), else the coroutine's own. A cell met
    // that no longer holds it reads away and sends the pass to the full step, which looks here again. (In the
    // slot of a member removed during its step this is harmless: the pass is past it, and its end drops the
    // slot.)
    _cells[index] = coroutine._home;
}

void Executor::_Sweep() {
    const std::uint64_t epoch = detail::FinishEpoch();
    if (epoch == _sweptEpoch && !_sweepDue && !_hasOthers && _holes == 0) {
        return;
    }
    _sweptEpoch = epoch;
    _sweepDue = false;
    _hasOthers = false;
    // One compaction in place. A dropped member's reference goes before the next slot is read, and no
    // reference into the list is held across it, so whatever its destructor does to this executor is safe.
    size_type kept = 0;
    for (size_type i = 0; i < _resumables.size(); ++i) {
        Member& member = _resumables[i];
        if (!member.resumable) {
            continue;
        }
        const bool finished = member.coroutine ? member.coroutine->Finished() : member.resumable->Finished();
        if (finished) {
            std::shared_ptr<IResumable> dropped = std::move(member.resumable);
            member.coroutine = nullptr;
            _cells[i] = &otherCell;
            ++_holes;
            continue;
        }
        _hasOthers = _hasOthers || member.coroutine == nullptr;
        if (kept != i) {
            _resumables[kept] = std::move(member);
            _cells[kept] = _cells[i];
            member.coroutine = nullptr;
            _cells[i] = &otherCell;
        }
        ++kept;
    }
    _resumables.resize(kept);
    _cells.resize(kept);
}

void Executor::_EndPass() noexcept {
    // A removal made behind the sweep's position can leave an empty slot among the kept ones.
    if (_holes != 0) {
        size_type to = 0;
        for (size_type from = 0; from < _resumables.size(); ++from) {
            if (_resumables[from].resumable) {
                if (to != from) {
                    _resumables[to] = std::move(_resumables[from]);
                    _cells[to] = _cells[from];
                }
                ++to;
            }
        }
        _resumables.resize(to);
        _cells.resize(to);
        _holes = 0;
    }
    _inPass = false;
    if (!_removed.empty()) {
        std::vector<std::shared_ptr<IResumable>> removed = std::move(_removed);
        _removed.clear();
    }
}

void Executor::Add(std::shared_ptr<IResumable> resumable) {
    if (!resumable) {
        throw NullReferenceException("An executor cannot hold a null resumable");
    }
    Coroutine* coroutine = resumable->_isCoroutine ? static_cast<Coroutine*>(resumable.get()) : nullptr;
    _cells.push_back(coroutine != nullptr ? coroutine->_home : &otherCell);
    try {
        _resumables.push_back({std::move(resumable), coroutine});
    } catch (...) {
        _cells.pop_back();
        throw;
    }
    _hasOthers = _hasOthers || coroutine == nullptr;
    if (coroutine != nullptr && coroutine->Finished()) {
        // Finished before it came: make the next sweep look.
        _sweepDue = true;
    }
}

void Executor::_Erase(size_type index) noexcept {
    std::shared_ptr<IResumable> dropped = std::move(_resumables[index].resumable);
    _resumables.erase(_resumables.begin() + static_cast<std::ptrdiff_t>(index));
    _cells.erase(_cells.begin() + static_cast<std::ptrdiff_t>(index));
}

bool Executor::Remove(const IResumable* resumable) {
    if (resumable == nullptr) {
        return false;
    }
    const auto found =
        std::find_if(_resumables.begin(), _resumables.end(),
                     [resumable](const Member& member) { return member.resumable.get() == resumable; });
    if (found == _resumables.end()) {
        return false;
    }
    const auto index = static_cast<size_type>(found - _resumables.begin());
    if (_inPass) {
        _removed.push_back(std::move(found->resumable));
        found->coroutine = nullptr;
        _cells[index] = &otherCell;
        ++_holes;
    } else {
        _Erase(index);
    }
    return true;
}

void Executor::Clear() {
    if (_inPass) {
        for (size_type i = 0; i < _resumables.size(); ++i) {
            Member& member = _resumables[i];
            if (member.resumable) {
                _removed.push_back(std::move(member.resumable));
                member.coroutine = nullptr;
                _cells[i] = &otherCell;
                ++_holes;
            }
        }
        return;
    }
    std::vector<Member> dropped = std::move(_resumables);
    _resumables.clear();
    _cells.clear();
    _hasOthers = false;
}

bool Executor::Contains(const IResumable* item) const noexcept {
    if (item == nullptr) {
        return false;
    }
    return std::any_of(_resumables.begin(), _resumables.end(),
                       [item](const Member& member) { return member.resumable.get() == item; });
}

void Executor::CopyTo(std::span<std::shared_ptr<IResumable>> array, size_type arrayIndex) const {
    if (arrayIndex > array.size() || array.size() - arrayIndex < Count()) {
        throw ArgumentException("The executor's members do not fit in the array from that index on");
    }
    for (const auto& member : *this) {
        array[arrayIndex++] = member;
    }
}

} // namespace Velqor::Tarn
