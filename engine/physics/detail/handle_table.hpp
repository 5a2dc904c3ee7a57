#pragma once
// HandleTable: records kept packed in one array, reached through generational handles.
#include "engine/core/assert.hpp"
#include "engine/physics/physics_handle.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

namespace Engine::detail {

/// A table of `Record`s stored contiguously (for passes over all of them) and reached through
/// `PhysicsHandle<Tag>`s that stay valid while their record is in the table.
///
/// - `Insert` appends the record and returns its handle: O(1) amortised.
/// - `Find` gives the record of a handle, or nullptr when the handle is stale or unset: O(1). A stale
///   handle is detected by its slot's generation and never reaches another record.
/// - `Remove` moves the last record into the freed place (swap-remove) and raises the slot's
///   generation: O(1). The order of the records is therefore the order of insertion, changed only by
///   those moves; it depends on the sequence of calls alone, never on addresses.
///
/// Pointers and references to records are good only until the next `Insert` or `Remove`; keep handles.
template <class Record, class Tag>
class HandleTable {
public:
    using Handle = PhysicsHandle<Tag>;

    Handle Insert(Record record) {
        std::uint32_t slot;
        if (_freeSlots.empty()) {
            BW_ASSERT(_slots.size() < Handle::noSlot, "a physics table ran out of slots");
            slot = static_cast<std::uint32_t>(_slots.size());
            _slots.push_back({});
        } else {
            slot = _freeSlots.back();
            _freeSlots.pop_back();
        }
        _slots[slot].dense = static_cast<std::uint32_t>(_records.size());
        _records.push_back(std::move(record));
        _denseToSlot.push_back(slot);
        return {slot, _slots[slot].generation};
    }

    Record* Find(Handle handle) {
        const std::size_t dense = DenseIndex(handle);
        return dense == npos ? nullptr : &_records[dense];
    }
    const Record* Find(Handle handle) const {
        const std::size_t dense = DenseIndex(handle);
        return dense == npos ? nullptr : &_records[dense];
    }
    bool Contains(Handle handle) const { return DenseIndex(handle) != npos; }

    /// Takes the record out and returns it (so that its resources are released after the table is
    /// consistent again). @pre `Contains(handle)` (checked).
    Record Remove(Handle handle) {
        const std::size_t dense = DenseIndex(handle);
        BW_ASSERT(dense != npos, "removal of a stale physics handle");
        Record removed = std::move(_records[dense]);
        const std::size_t last = _records.size() - 1;
        if (dense != last) {
            _records[dense] = std::move(_records[last]);
            _denseToSlot[dense] = _denseToSlot[last];
            _slots[_denseToSlot[dense]].dense = static_cast<std::uint32_t>(dense);
        }
        _records.pop_back();
        _denseToSlot.pop_back();
        Slot& slot = _slots[handle.slot];
        slot.dense = noDense;
        ++slot.generation;
        _freeSlots.push_back(handle.slot);
        return removed;
    }

    /// Where the handle's record stands in the packed order. @pre `Contains(handle)`.
    std::size_t IndexOf(Handle handle) const { return DenseIndex(handle); }

    /// The handle of the record at position `dense` of the packed order.
    Handle HandleAt(std::size_t dense) const {
        const std::uint32_t slot = _denseToSlot[dense];
        return {slot, _slots[slot].generation};
    }

    /// The slot of the record at position `dense` of the packed order.
    std::uint32_t SlotAt(std::size_t dense) const { return _denseToSlot[dense]; }

    /// The records in their packed order.
    std::vector<Record>& Records() { return _records; }
    const std::vector<Record>& Records() const { return _records; }
    std::size_t Size() const { return _records.size(); }
    bool Empty() const { return _records.empty(); }

    /// The record in `slot` whatever its generation, or nullptr for a free slot: for the slot numbers
    /// that live native objects carry, which never outlive their record.
    Record* FindSlot(std::uint32_t slot) {
        return slot < _slots.size() && _slots[slot].dense != noDense ? &_records[_slots[slot].dense]
                                                                     : nullptr;
    }

    /// Reorders the records by `less`, keeping the order of equal ones; handles follow their records.
    /// Cost: O(n log n).
    template <class Less>
    void StableSort(Less less) {
        std::vector<std::uint32_t> order(_records.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return less(_records[a], _records[b]); });
        std::vector<Record> records;
        records.reserve(_records.size());
        std::vector<std::uint32_t> denseToSlot(_records.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            records.push_back(std::move(_records[order[i]]));
            denseToSlot[i] = _denseToSlot[order[i]];
            _slots[denseToSlot[i]].dense = static_cast<std::uint32_t>(i);
        }
        _records = std::move(records);
        _denseToSlot = std::move(denseToSlot);
    }

private:
    static constexpr std::uint32_t noDense = 0xFFFFFFFFu;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Slot {
        std::uint32_t dense = noDense;
        std::uint32_t generation = 0;
    };

    std::size_t DenseIndex(Handle handle) const {
        if (handle.slot >= _slots.size()) {
            return npos;
        }
        const Slot& slot = _slots[handle.slot];
        return slot.generation == handle.generation && slot.dense != noDense ? slot.dense : npos;
    }

    std::vector<Record> _records;
    std::vector<std::uint32_t> _denseToSlot;
    std::vector<Slot> _slots;
    std::vector<std::uint32_t> _freeSlots;
};

} // namespace Engine::detail
