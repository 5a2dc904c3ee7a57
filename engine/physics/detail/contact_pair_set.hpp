#pragma once
// ContactPairSet: the collider pairs seen touching, each with the last step it was seen in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::detail {

/// The collider-pair keys (lower id, higher id) of the current and the previous step in one table,
/// with open addressing and linear probing; each key carries the number of the step it was last seen in.
///
/// Made for the contact tracker: one look-up per reported pair tells at once whether it is a duplicate
/// in this step, touched in the previous one, or began. Keys older than the previous step are dropped
/// when the table is rebuilt, which happens when it grows or fills up with them, so a step allocates
/// nothing once the table has grown to the scene's number of pairs. Key (0, 0) is reserved as the empty
/// slot; real keys always have `second > first`, so they never collide with it.
class ContactPairSet {
public:
    /// What `Touch` found.
    enum class Seen { ThisStep, LastStep, New };

    /// Starts the next step. Cost: O(1), or O(table size) when old keys are dropped.
    void NextStep() {
        ++_step;
        _previousCount = _currentCount;
        _currentCount = 0;
        // Keys not seen for two steps are dead weight for probing: drop them once they are most of it.
        if (_size > 2 * _previousCount + 64) {
            Rebuild(_slots.size());
        }
    }

    /// Marks the key as touching in this step and says when it was seen before.
    /// Precondition: `first < second`.
    Seen Touch(std::uint64_t first, std::uint64_t second) {
        if ((_size + 1) * 2 > _slots.size()) {
            Rebuild(std::max<std::size_t>(64, _slots.size() * 2));
        }
        Slot& slot = Find(first, second);
        if (slot.second == 0) {
            slot = {first, second, _step};
            ++_size;
            ++_currentCount;
            return Seen::New;
        }
        if (slot.step == _step) {
            return Seen::ThisStep;
        }
        const bool lastStep = slot.step + 1 == _step;
        slot.step = _step;
        ++_currentCount;
        return lastStep ? Seen::LastStep : Seen::New;
    }

private:
    struct Slot {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::uint64_t step = 0;
    };

    static std::size_t Hash(std::uint64_t first, std::uint64_t second) {
        std::uint64_t h = first * 0x9E3779B97F4A7C15ull;
        h ^= second + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    // The key's slot, or the empty slot where it would go. The table is never full.
    Slot& Find(std::uint64_t first, std::uint64_t second) {
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t i = Hash(first, second) & mask;; i = (i + 1) & mask) {
            Slot& slot = _slots[i];
            if (slot.second == 0 || (slot.first == first && slot.second == second)) {
                return slot;
            }
        }
    }

    // Rehashes into `capacity` slots (a power of two), keeping the keys of this and the previous step.
    void Rebuild(std::size_t capacity) {
        _old.swap(_slots);
        _slots.assign(capacity, Slot{});
        _size = 0;
        for (const Slot& slot : _old) {
            if (slot.second != 0 && slot.step + 1 >= _step) {
                Find(slot.first, slot.second) = slot;
                ++_size;
            }
        }
        _old.clear();
    }

    std::vector<Slot> _slots;
    std::vector<Slot> _old;
    std::size_t _size = 0;
    std::size_t _currentCount = 0;
    std::size_t _previousCount = 0;
    std::uint64_t _step = 1;
};

} // namespace Engine::detail
