#pragma once
// ContactPairSet: the keys of one step's touching pairs, for O(1) "did this pair touch last step?".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Engine::detail {

/// A set of collider-pair keys (lower id, higher id) with open addressing and linear probing.
///
/// Made for the contact tracker, which rebuilds it every step: `Clear` keeps the table, so a step
/// allocates nothing once the table has grown to the scene's number of pairs. No order is kept and
/// none is needed: the set only answers membership. Key (0, 0) is reserved as the empty slot; real keys
/// always have `second > first`, so they never collide with it.
class ContactPairSet {
public:
    /// Empties the set and makes room for `expected` keys without growing. Cost: O(table size).
    void Clear(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < expected * 2) {
            capacity *= 2;
        }
        if (capacity > _slots.size()) {
            _slots.assign(capacity, Slot{});
        } else {
            std::fill(_slots.begin(), _slots.end(), Slot{});
        }
        _size = 0;
    }

    /// Adds the key; returns false when it was already there. Precondition: `first < second`.
    bool Insert(std::uint64_t first, std::uint64_t second) {
        if ((_size + 1) * 2 > _slots.size()) {
            Grow();
        }
        Slot* slot = Find(first, second);
        if (slot->second != 0) {
            return false;
        }
        *slot = {first, second};
        ++_size;
        return true;
    }

    /// Whether the key is in the set.
    bool Contains(std::uint64_t first, std::uint64_t second) const {
        if (_slots.empty()) {
            return false;
        }
        return const_cast<ContactPairSet*>(this)->Find(first, second)->second != 0;
    }

    /// Number of keys.
    std::size_t Size() const { return _size; }

    void Swap(ContactPairSet& other) noexcept {
        _slots.swap(other._slots);
        std::swap(_size, other._size);
    }

private:
    struct Slot {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
    };

    static std::size_t Hash(std::uint64_t first, std::uint64_t second) {
        std::uint64_t h = first * 0x9E3779B97F4A7C15ull;
        h ^= second + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }

    // The key's slot, or the empty slot where it would go. The table is never full.
    Slot* Find(std::uint64_t first, std::uint64_t second) {
        const std::size_t mask = _slots.size() - 1;
        for (std::size_t i = Hash(first, second) & mask;; i = (i + 1) & mask) {
            Slot& slot = _slots[i];
            if (slot.second == 0 || (slot.first == first && slot.second == second)) {
                return &slot;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(old.empty() ? 16 : old.size() * 2, Slot{});
        for (const Slot& slot : old) {
            if (slot.second != 0) {
                *Find(slot.first, slot.second) = slot;
            }
        }
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

} // namespace Engine::detail
