#pragma once
// The physics world's own state: the Bullet world, and one record per body and per collider with the
// Bullet-side data that the components do not hold. Shared by the files of PhysicsWorld only.
#include "engine/core/ref.hpp"
#include "engine/physics/detail/contact_tracker.hpp"
#include "engine/physics/detail/handle_table.hpp"
#include "engine/physics/detail/object_kind.hpp"
#include "engine/physics/physics_handle.hpp"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

namespace Engine {
class Collider;
class RigidBody;
class Transform;
} // namespace Engine

namespace Engine::detail {

/// A body in the world: its Bullet body and shape, which colliders make it up, and the step's
/// bookkeeping.
struct BodyRecord {
    // What a step reads for every body it looks at comes first, within one cache line.
    RigidBody* component = nullptr;
    std::unique_ptr<btRigidBody> native;
    std::uint64_t syncedVersion = 0;
    // The shape's only collider and its id, for the contact pass (nullptr for none or several).
    Collider* soleCollider = nullptr;
    std::uint64_t soleColliderId = 0;
    bool kinematic = false;
    bool hasPendingForce = false;
    bool shapeDirty = false;
    bool compound = false;
    // Hierarchy depth of the body's object: poses are written parents first.
    int depth = 0;

    glm::vec3 pendingForce{0.0f};
    glm::vec3 velocityBeforeStep{0.0f};
    // The last two steps at whose start the body was awake (a new body counts as awake until then), for
    // the contact pass, which skips pairs of sleeping bodies.
    std::uint64_t lastAwakeStep = 0;
    std::uint64_t previousAwakeStep = 0;
    // The shape in use; keeps the colliders' shapes alive until the next rebuild, so that a collider
    // that left in between leaves nothing dangling.
    std::shared_ptr<btCollisionShape> shape;
    std::vector<std::shared_ptr<btCollisionShape>> childShapes;
    // Solid colliders attached to this body, in creation order.
    std::vector<ColliderHandle> colliders;
    // The colliders in the order of the shape's children (one entry when the shape is a collider's own).
    std::vector<ColliderHandle> shapeColliders;
    // Colliders on other objects than the body's: their relative pose is checked when the body's subtree
    // moved.
    std::vector<ColliderHandle> offsetColliders;
    // Trigger and concave colliders that report this body but have collision objects of their own.
    std::vector<ColliderHandle> attachedStandalone;
};

/// A collider in the world: its Bullet shape, the body it belongs to, and a collision object of its own
/// for scenery, triggers and concave meshes.
struct ColliderRecord {
    Collider* component = nullptr;
    // The component's instance id (creation order), which keys its contact pairs.
    std::uint64_t id = 0;
    // The body whose shape or whose events this collider is part of; kept in step with the hierarchy.
    BodyHandle body;
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::uint64_t syncedVersion = 0;
    // Place in the world's list of colliders with objects of their own.
    std::size_t standaloneIndex = static_cast<std::size_t>(-1);
    bool pendingResolve = false;
};

/// What the pose passes read of every body, asleep or not, kept packed by table slot apart from the
/// records: a settled pile costs them one line of its transforms (the push) or of its Bullet bodies (the
/// pull) per body, and no record.
struct BodySync {
    // The transform of the body's object (it lives as long as the object, which outlives the record).
    Transform* transform = nullptr;
    btRigidBody* native = nullptr;
    // The object's subtree version at the last sync: while it holds, neither the body nor a shape below
    // it was moved, and nothing about them needs looking at.
    std::uint64_t syncedSubtreeVersion = 0;
    // Asleep at the end of the last step and at its start, and nothing has woken it or given it a
    // force since: the next sync has nothing to do for it unless its subtree moved. Set by the pull only;
    // cleared by every path that wakes a body or gives it a force (`Unsettle`).
    bool settled = false;
};

using BodyTable = HandleTable<BodyRecord, BodyTag>;
using ColliderTable = HandleTable<ColliderRecord, ColliderTag>;

/// A began contact, held as Refs so that receivers may destroy anything while it is delivered.
struct PendingContact {
    Ref<Collider> first;
    Ref<Collider> second;
    Ref<RigidBody> firstBody;
    Ref<RigidBody> secondBody;
    glm::vec3 firstVelocity{0.0f};
    glm::vec3 secondVelocity{0.0f};
    glm::vec3 point{0.0f};
    bool trigger = false;
};

/// Bullet's dynamics world with removal in O(1): Bullet finds a leaving body in its list of moving bodies
/// by a linear search, and then moves the last one into the gap. This keeps each body's place in that
/// list in its third user index and does the same move without the search, so the list and everything
/// Bullet derives from its order stay exactly as Bullet would have them.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void addRigidBody(btRigidBody* body, int group, int mask) override {
        const int before = m_nonStaticRigidBodies.size();
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        body->setUserIndex3(m_nonStaticRigidBodies.size() > before ? before : -1);
    }

    void removeRigidBody(btRigidBody* body) override {
        const int index = body->getUserIndex3();
        if (index >= 0 && index < m_nonStaticRigidBodies.size() && m_nonStaticRigidBodies[index] == body) {
            const int last = m_nonStaticRigidBodies.size() - 1;
            m_nonStaticRigidBodies.swap(index, last);
            m_nonStaticRigidBodies[index]->setUserIndex3(index);
            m_nonStaticRigidBodies.pop_back();
        } else {
            m_nonStaticRigidBodies.remove(body);
        }
        body->setUserIndex3(-1);
        btCollisionWorld::removeCollisionObject(body);
    }
};

/// When the bodies were last awake, for the contact tracker: a side is a body's table slot.
class BodyAwakeClock final : public AwakeClock {
public:
    explicit BodyAwakeClock(BodyTable& bodies) : _bodies(bodies) {}

    std::uint64_t LatestAwakeBefore(std::uint32_t side, std::uint64_t step) const override {
        if (side == neverAwake) {
            return 0;
        }
        const BodyRecord* body = side == alwaysAwake ? nullptr : _bodies.FindSlot(side);
        if (body == nullptr) {
            // Objects that never sleep, and bodies gone: as if awake in the last step.
            return step - 1;
        }
        return body->lastAwakeStep < step ? body->lastAwakeStep : body->previousAwakeStep;
    }

private:
    BodyTable& _bodies;
};

/// Bullet's world and everything the world keeps beside its public state.
struct PhysicsWorldParts {
    // Bullet's pools are filled in when the world is made (4096 contact manifolds and pair
    // algorithms by default, megabytes written before the first frame); a world that needs more
    // than these takes the rest from the heap, as the default does past its pools. Every page of a
    // pool is written before the first frame, and a manifold takes 880 bytes: 64 hold every
    // manifold of two stages in three (half the shipped stages peak under 20, the largest near
    // 280), and a 2,000-body pile steps no slower with most of its manifolds on the heap.
    static btDefaultCollisionConstructionInfo SmallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 64;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    OverlapFilter filter;
    ContactTracker tracker;
    std::vector<ContactPair> began;
    std::vector<PendingContact> contacts;
    std::shared_ptr<btCollisionShape> emptyShape = std::make_shared<btEmptyShape>();
    BodyTable bodies;
    ColliderTable colliders;
    // Colliders with collision objects of their own, for the pose pass.
    std::vector<ColliderHandle> standalone;
    BodyAwakeClock awakeClock{bodies};
    // By table slot, whether the body (the collider's own object) was awake at the start of the last step
    // (1 for a new body, until a sync has seen it): the pose passes and the contact pass read it for
    // every body and manifold, so it is kept packed apart from the records.
    std::vector<std::uint8_t> bodyAwake;
    std::vector<BodySync> bodySync;
    std::vector<std::uint8_t> colliderAwake;

    /// The body in `slot` may be awake or have a force waiting: the next sync looks at it in full.
    void Unsettle(std::uint32_t slot) { bodySync[slot].settled = false; }
    // The contact pass's list of the manifolds Bullet looked at in the step, kept to spare it allocations.
    std::vector<const btPersistentManifold*> lookedAt;
};

/// `colliderAwake` bits: awake at the start of the last step, and ever awake.
constexpr std::uint8_t awakeBeforeStepBit = 1;
constexpr std::uint8_t everAwakeBit = 2;

/// Makes room for `slot` in a by-slot list; new entries start as `fill`.
inline void EnsureSlot(std::vector<std::uint8_t>& list, std::uint32_t slot, std::uint8_t fill) {
    if (slot >= list.size()) {
        list.resize(static_cast<std::size_t>(slot) + 1, fill);
    }
}

/// The table slot a native object stands for, kept in its second user index (the first holds its kind).
inline std::uint32_t SlotOf(const btCollisionObject& object) {
    return static_cast<std::uint32_t>(object.getUserIndex2());
}

/// A hint for the passes that read a few fields of every Bullet object: the broadphase handle and the
/// activation state (cache line 3 of a collision object, past its transforms and velocities), and the
/// user indices (line 4). Asked for a few objects ahead; a wrong guess only wastes the hint.
inline void PrefetchState(const btCollisionObject& object) {
    __builtin_prefetch(reinterpret_cast<const char*>(&object) + 3 * 64);
}
inline void PrefetchKind(const btCollisionObject& object) {
    __builtin_prefetch(reinterpret_cast<const char*>(&object) + 4 * 64 + 32);
}

/// The body record of a native body (which never outlives its record).
inline BodyRecord& BodyOf(PhysicsWorldParts& parts, const btCollisionObject& object) {
    return *parts.bodies.FindSlot(SlotOf(object));
}

/// A collider as the contact pass sees it: the component and its id.
struct ContactSide {
    Collider* collider = nullptr;
    std::uint64_t id = 0;
};

/// One side of a contact manifold for the awake test: its `AwakeClock` side, and whether Bullet looked at
/// it in this step (it was awake at the step's start: a body's record says, other objects never change).
struct ManifoldSide {
    std::uint32_t side = AwakeClock::alwaysAwake;
    bool awake = true;
};

/// Whether Bullet looked at `object`'s pairs in the last step: a body awake at its start, scenery that was
/// awake then or has never been, and every trigger. Without branches: the contact pass asks it of every
/// manifold, and branches that depend on loads would make each manifold wait for the one before.
inline bool LookedAtInStep(const PhysicsWorldParts& parts, const btCollisionObject& object) {
    const ObjectKind kind = KindOf(object);
    const std::uint32_t slot = SlotOf(object);
    const bool body = IsBody(kind);
    const std::uint8_t* awake = body ? parts.bodyAwake.data() : parts.colliderAwake.data();
    // A body's entry is 0 or 1; a collider's holds only the two bits, either of which means looked at.
    // Combined as numbers, not with && and ||, so that no branch waits on the loads.
    const unsigned entry = static_cast<unsigned>(awake[slot] != 0);
    const unsigned alwaysLooked =
        static_cast<unsigned>(!body) & static_cast<unsigned>(kind != ObjectKind::Static);
    return (entry | alwaysLooked) != 0;
}

inline ManifoldSide ManifoldSideOf(const PhysicsWorldParts& parts, const btCollisionObject& object) {
    const ObjectKind kind = KindOf(object);
    const std::uint32_t slot = SlotOf(object);
    const bool awake = LookedAtInStep(parts, object);
    if (IsBody(kind)) {
        return {slot, awake};
    }
    if (kind == ObjectKind::Static && (parts.colliderAwake[slot] & everAwakeBit) == 0) {
        return {AwakeClock::neverAwake, awake};
    }
    // Triggers, and anything else whose object wakes.
    return {AwakeClock::alwaysAwake, awake};
}

/// The collider that child `childIndex` of `object` stands for (none for a body without colliders).
inline ContactSide ColliderOf(PhysicsWorldParts& parts, const btCollisionObject& object, int childIndex) {
    if (!IsBody(KindOf(object))) {
        const ColliderRecord& collider = *parts.colliders.FindSlot(SlotOf(object));
        return {collider.component, collider.id};
    }
    const BodyRecord& body = BodyOf(parts, object);
    if (!body.compound) {
        return {body.soleCollider, body.soleColliderId};
    }
    const auto& colliders = body.shapeColliders;
    if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= colliders.size()) {
        return {};
    }
    // A collider that left since the shape was built (it is rebuilt at the next update) reports nothing.
    const ColliderRecord* collider = parts.colliders.Find(colliders[static_cast<std::size_t>(childIndex)]);
    return collider != nullptr ? ContactSide{collider->component, collider->id} : ContactSide{};
}

/// The one collider `object` stands for; sets `several` and returns none for a body of several
/// colliders, whose contact points name their child.
inline ContactSide SoleColliderOf(PhysicsWorldParts& parts, const btCollisionObject& object, bool& several) {
    if (!IsBody(KindOf(object))) {
        several = false;
        const ColliderRecord& collider = *parts.colliders.FindSlot(SlotOf(object));
        return {collider.component, collider.id};
    }
    const BodyRecord& body = BodyOf(parts, object);
    several = body.shapeColliders.size() > 1;
    return {body.soleCollider, body.soleColliderId};
}

/// The record of the body a collider in the world belongs to, or nullptr.
inline BodyRecord* BodyRecordOf(PhysicsWorldParts& parts, ColliderHandle collider) {
    const ColliderRecord* record = parts.colliders.Find(collider);
    return record != nullptr ? parts.bodies.Find(record->body) : nullptr;
}

} // namespace Engine::detail
