#pragma once
// What a Bullet collision object stands for in our layer, stored in its user index. The user pointer
// holds the owner: the Collider for objects of one collider, the RigidBody for bodies.
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace Engine::detail {

enum class ObjectKind : int {
    /// A solid collider with an object of its own: scenery, or a concave mesh that follows its body.
    Static = 1,
    /// A trigger collider without a body.
    Trigger = 2,
    /// A body moved only by its transform.
    Kinematic = 3,
    /// A body moved by the simulation.
    Dynamic = 4,
    /// A trigger collider that belongs to a body and follows it.
    BodyTrigger = 5,
};

inline ObjectKind KindOf(const btCollisionObject& object) {
    return static_cast<ObjectKind>(object.getUserIndex());
}

/// The broadphase filter group of an object: one bit for its kind, so the overlap filter decides from the
/// proxy alone without touching the collision object (the test runs for every candidate pair).
inline int FilterGroupOf(const btCollisionObject& object) {
    return 1 << object.getUserIndex();
}

inline ObjectKind KindOfProxy(const btBroadphaseProxy& proxy) {
    for (int kind = 1; kind <= 5; ++kind) {
        if (proxy.m_collisionFilterGroup == (1 << kind)) {
            return static_cast<ObjectKind>(kind);
        }
    }
    return ObjectKind::Static;
}

inline bool IsBody(ObjectKind kind) {
    return kind == ObjectKind::Kinematic || kind == ObjectKind::Dynamic;
}

inline bool IsTrigger(ObjectKind kind) {
    return kind == ObjectKind::Trigger || kind == ObjectKind::BodyTrigger;
}

/// The pairs the broadphase keeps: a trigger meets bodies (a trigger carried by a body also meets
/// scenery), never another trigger; solid objects meet when at least one of them is dynamic. Everything
/// else would only make manifolds that nobody reads. Layers do not filter contacts; they filter ray casts.
/// A body's own scenery and triggers are kept apart from it by Bullet's per-object ignore list.
class OverlapFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const int group0 = proxy0->m_collisionFilterGroup;
        const int group1 = proxy1->m_collisionFilterGroup;
        constexpr int triggers =
            (1 << static_cast<int>(ObjectKind::Trigger)) | (1 << static_cast<int>(ObjectKind::BodyTrigger));
        constexpr int dynamic = 1 << static_cast<int>(ObjectKind::Dynamic);
        if (((group0 | group1) & triggers) == 0) {
            return ((group0 | group1) & dynamic) != 0;
        }
        const ObjectKind kind0 = KindOfProxy(*proxy0);
        const ObjectKind kind1 = KindOfProxy(*proxy1);
        const ObjectKind trigger = IsTrigger(kind0) ? kind0 : kind1;
        const ObjectKind other = IsTrigger(kind0) ? kind1 : kind0;
        if (IsTrigger(other)) {
            return false;
        }
        return IsBody(other) || trigger == ObjectKind::BodyTrigger;
    }
};

} // namespace Engine::detail
