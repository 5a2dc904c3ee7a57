#include "coroutines/executor.hpp"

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
        // Indexed afresh each time: a member's Add may move the list.
        for (size_type i = _resumables.size(); i-- > 0;) {
            if (IResumable* member = _resumables[i].get()) {
                member->Resume(delta);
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
    // One compaction in place. A dropped member's reference goes before the next slot is read, and no
    // reference into the list is held across it, so whatever its destructor does to this executor is safe.
    size_type kept = 0;
    for (size_type i = 0; i < _resumables.size(); ++i) {
        if (!_resumables[i]) {
            continue;
        }
        if (_resumables[i]->Finished()) {
            std::shared_ptr<IResumable> dropped = std::move(_resumables[i]);
            ++_holes;
            continue;
        }
        if (kept != i) {
            _resumables[kept] = std::move(_resumables[i]);
        }
        ++kept;
    }
    _resumables.resize(kept);
}

void Executor::_EndPass() noexcept {
    // A removal made behind the sweep's position can leave an empty slot among the kept ones.
    std::erase(_resumables, nullptr);
    _holes = 0;
    _inPass = false;
    std::vector<std::shared_ptr<IResumable>> removed = std::move(_removed);
    _removed.clear();
}

void Executor::Add(std::shared_ptr<IResumable> resumable) {
    if (!resumable) {
        throw NullReferenceException("An executor cannot hold a null resumable");
    }
    _resumables.push_back(std::move(resumable));
}

bool Executor::Remove(const IResumable* resumable) {
    if (resumable == nullptr) {
        return false;
    }
    const auto found = std::find_if(_resumables.begin(), _resumables.end(),
                                    [resumable](const auto& member) { return member.get() == resumable; });
    if (found == _resumables.end()) {
        return false;
    }
    if (_inPass) {
        _removed.push_back(std::move(*found));
        ++_holes;
    } else {
        std::shared_ptr<IResumable> dropped = std::move(*found);
        _resumables.erase(found);
    }
    return true;
}

void Executor::Clear() {
    if (_inPass) {
        for (auto& member : _resumables) {
            if (member) {
                _removed.push_back(std::move(member));
                ++_holes;
            }
        }
        return;
    }
    std::vector<std::shared_ptr<IResumable>> dropped = std::move(_resumables);
    _resumables.clear();
}

bool Executor::Contains(const IResumable* item) const noexcept {
    if (item == nullptr) {
        return false;
    }
    return std::any_of(_resumables.begin(), _resumables.end(),
                       [item](const auto& member) { return member.get() == item; });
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
