#pragma once

#include <cstdint>

namespace Engine {

/// A reference to one entry of the physics world's tables: the slot it sits in and the slot's
/// generation when the entry was made. A slot is reused after its entry leaves, with its generation
/// raised, so a handle kept past its entry's removal is recognised as stale and never reaches the
/// entry that took its slot. The default handle refers to nothing.
///
/// `Tag` keeps body handles and collider handles apart. Cheap to copy (8 bytes).
template <class Tag>
struct PhysicsHandle {
    static constexpr std::uint32_t noSlot = 0xFFFFFFFFu;

    std::uint32_t slot = noSlot;
    std::uint32_t generation = 0;

    /// True when the handle was ever given an entry (it may be stale since).
    bool IsSet() const { return slot != noSlot; }
    bool operator==(const PhysicsHandle&) const = default;
};

struct BodyTag;
struct ColliderTag;
/// A body's entry in its physics world (see `PhysicsWorld`).
using BodyHandle = PhysicsHandle<BodyTag>;
/// A collider's entry in its physics world (see `PhysicsWorld`).
using ColliderHandle = PhysicsHandle<ColliderTag>;

} // namespace Engine
