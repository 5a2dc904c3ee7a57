#include "coroutines/executor.hpp"

#include "coroutines/detail/coroutine_step.hpp"
#include "coroutines/detail/finish_epoch.hpp"
#include "coroutines/exceptions.hpp"

#include <algorithm>
#include <utility>

namespace Velqor::Tarn {

void Executor::Resume(float delta) {
    if (_inPass) {
        throw InvalidOperationException("An executor cannot be resumed during its own pass");
    }
    _inPass = true;
    try {
        // Each member's own Resume would set this same delta and put it back; setting it once is the same.
        const Coroutine::DeltaScope deltaScope(delta);
        // Indexed afresh each time: a member's Add may move the list.
        for (size_type i = _resumables.size(); i-- > 0;) {
            const Member& member = _resumables[i];
            if (Coroutine* coroutine = member.coroutine) {
                coroutine->_ResumeInPass();
            } else if (IResumable* resumable = member.resumable.get()) {
                resumable->Resume(delta);
            }
        }
        _Sweep();
    } catch (...) {
        _EndPass();
        throw;
    }
    _EndPass();
}

void Executor::_Sweep() {
    const std::uint64_t epoch = detail::FinishEpoch();
    if (epoch == _sweptEpoch && !_hasOthers && _holes == 0) {
        return;
    }
    _sweptEpoch = epoch;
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
            ++_holes;
            continue;
        }
        _hasOthers = _hasOthers || member.coroutine == nullptr;
        if (kept != i) {
            _resumables[kept] = std::move(member);
            member.coroutine = nullptr;
        }
        ++kept;
    }
    _resumables.resize(kept);
}

void Executor::_EndPass() noexcept {
    // A removal made behind the sweep's position can leave an empty slot among the kept ones.
    if (_holes != 0) {
        std::erase_if(_resumables, [](const Member& member) { return !member.resumable; });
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
    Coroutine* coroutine = dynamic_cast<Coroutine*>(resumable.get());
    _hasOthers = _hasOthers || coroutine == nullptr;
    _resumables.push_back({std::move(resumable), coroutine});
    if (coroutine != nullptr && coroutine->Finished()) {
        // Finished before it came: make the next sweep look.
        _sweptEpoch = detail::FinishEpoch() - 1;
    }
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
    if (_inPass) {
        _removed.push_back(std::move(found->resumable));
        found->coroutine = nullptr;
        ++_holes;
    } else {
        std::shared_ptr<IResumable> dropped = std::move(found->resumable);
        _resumables.erase(found);
    }
    return true;
}

void Executor::Clear() {
    if (_inPass) {
        for (Member& member : _resumables) {
            if (member.resumable) {
                _removed.push_back(std::move(member.resumable));
                member.coroutine = nullptr;
                ++_holes;
            }
        }
        return;
    }
    std::vector<Member> dropped = std::move(_resumables);
    _resumables.clear();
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
