#pragma once
// ContactPairSet: the collider pairs seen touching, each with the last step it was seen in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::detail {

/// When each side of a pair was last awake: the keys of pairs whose sides may be asleep are kept (see
/// `ContactPairSet`). A side is a number the caller chooses; `neverAwake` and `alwaysAwake` are two fixed
/// ones (scenery, and objects that never sleep).
class AwakeClock {
public:
    static constexpr std::uint32_t neverAwake = 0xFFFFFFFEu;
    static constexpr std::uint32_t alwaysAwake = 0xFFFFFFFFu;

    virtual ~AwakeClock() = default;
    /// The latest step before `step` at whose start `side` was awake (0 for none).
    virtual std::uint64_t LatestAwakeBefore(std::uint32_t side, std::uint64_t step) const = 0;
};

/// The collider-pair keys (lower id, higher id) seen touching, in one table with open addressing and
/// linear probing; each key carries the number of the step it was last seen in, and the sides (bodies)
/// it joins.
///
/// Made for the contact tracker: one look-up per reported pair tells at once whether it is a duplicate
/// in this step and when it was seen before. The table is rebuilt when it grows, or when it holds twice
/// the keys it kept at its last rebuild; a rebuild drops the keys not seen in the previous step, except
/// those whose sides have both been asleep since (per the `AwakeClock`, when one is set): such a pair is
/// not looked at while it sleeps and still touches. So a step allocates nothing once the table has
/// grown to the scene's number of pairs. Key (0, 0) is reserved as the empty slot; real keys always have
/// `second > first`, so they never collide with it.
class ContactPairSet {
public:
    /// `Touch`'s answer for a key never seen (or forgotten).
    static constexpr std::uint64_t never = 0;

    /// The clock that tells which old keys to keep; nullptr: none are kept (not owned).
    void SetAwakeClock(const AwakeClock* clock) { _clock = clock; }

    /// Starts step `step` (> the previous one). Cost: O(1), or O(table size) when old keys are dropped.
    void NextStep(std::uint64_t step) {
        _step = step;
        // Keys not seen for two steps are dead weight for probing: drop them once they are most of it.
        if (_size > 2 * _keptAtRebuild + 64) {
            Rebuild(_slots.size());
        }
    }
    /// Starts the next step.
    void NextStep() { NextStep(_step + 1); }

    std::uint64_t Step() const { return _step; }

    /// Marks the key (joining sides `sideA` and `sideB`) as touching in this step and returns the step it
    /// was seen in before: this step for a duplicate, `never` for a new key. Precondition: `first < second`.
    std::uint64_t Touch(std::uint64_t first, std::uint64_t second,
                        std::uint32_t sideA = AwakeClock::alwaysAwake,
                        std::uint32_t sideB = AwakeClock::alwaysAwake) {
        if ((_size + 1) * 2 > _slots.size()) {
            Rebuild(std::max<std::size_t>(64, _slots.size() * 2));
        }
        Slot& slot = Find(first, second);
        if (slot.second == 0) {
            slot = {first, second, _step, sideA, sideB};
            ++_size;
            return never;
        }
        const std::uint64_t before = slot.step;
        slot.step = _step;
        slot.sideA = sideA;
        slot.sideB = sideB;
        return before;
    }

private:
    struct Slot {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::uint64_t step = 0;
        std::uint32_t sideA = 0;
        std::uint32_t sideB = 0;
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

    bool Keep(const Slot& slot) const {
        if (slot.step + 1 >= _step) {
            return true;
        }
        return _clock != nullptr && _clock->LatestAwakeBefore(slot.sideA, _step) <= slot.step &&
               _clock->LatestAwakeBefore(slot.sideB, _step) <= slot.step;
    }

    // Rehashes into `capacity` slots (a power of two), keeping the keys `Keep` keeps.
    void Rebuild(std::size_t capacity) {
        _old.swap(_slots);
        _slots.assign(capacity, Slot{});
        _size = 0;
        for (const Slot& slot : _old) {
            if (slot.second != 0 && Keep(slot)) {
                Find(slot.first, slot.second) = slot;
                ++_size;
            }
        }
        _old.clear();
        _keptAtRebuild = _size;
    }

    std::vector<Slot> _slots;
    std::vector<Slot> _old;
    std::size_t _size = 0;
    std::size_t _keptAtRebuild = 0;
    std::uint64_t _step = 1;
    const AwakeClock* _clock = nullptr;
};

} // namespace Engine::detail
