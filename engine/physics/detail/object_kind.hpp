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
        const ObjectKind kind0 = KindOf(*static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const ObjectKind kind1 = KindOf(*static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (IsTrigger(kind0) || IsTrigger(kind1)) {
            const ObjectKind trigger = IsTrigger(kind0) ? kind0 : kind1;
            const ObjectKind other = IsTrigger(kind0) ? kind1 : kind0;
            if (IsTrigger(other)) {
                return false;
            }
            return IsBody(other) || trigger == ObjectKind::BodyTrigger;
        }
        return kind0 == ObjectKind::Dynamic || kind1 == ObjectKind::Dynamic;
    }
};

} // namespace Engine::detail
