// PhysicsWorld: ray casts, with layers tested per collider.
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace Engine {

namespace {

// Rays longer than this are cut here: Bullet's ray test needs a finite end point.
constexpr float longestRay = 1.0e6f;

// Layer n passes when bit n of the mask is set: mask 10 (binary 1010) lets through layers 1 and 3.
// The layer must lie in 0 to 31, since a wider shift of a 32-bit value is undefined.
bool InMask(const Collider& collider, std::uint32_t layerMask) {
    return (layerMask & (1u << static_cast<unsigned>(collider.GetObject().Layer()))) != 0;
}

// Tests layers per collider: the broadphase proxy of a body stands for all its colliders, so the proxy
// passes when any of them is on a masked layer, and each hit child is tested on its own.
struct LayerRayCallback final : btCollisionWorld::ClosestRayResultCallback {
    LayerRayCallback(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers,
                     detail::PhysicsWorldParts& worldParts)
        : ClosestRayResultCallback(from, to), layerMask(mask), hitTriggers(triggers), parts(worldParts) {}

    // Coarse test on the proxy, before any shape is tested. It replaces Bullet's group and mask
    // test, so layers alone decide, plus triggers for objects that are not bodies.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!detail::IsBody(detail::KindOf(object))) {
            const Collider& collider = *parts.colliders.FindSlot(detail::SlotOf(object))->component;
            return (hitTriggers || !collider.IsTrigger()) && InMask(collider, layerMask);
        }
        // Triggers are not sorted out here: a body may mix them with solid colliders, so
        // addSingleResult judges the one really hit.
        const auto& colliders = parts.bodies.FindSlot(detail::SlotOf(object))->shapeColliders;
        return std::any_of(colliders.begin(), colliders.end(), [this](ColliderHandle collider) {
            return InMask(*parts.colliders.Find(collider)->component, layerMask);
        });
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // For a compound of simple shapes Bullet reports the child's index in m_triangleIndex; -1
        // means no child was named.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        Collider* collider = detail::ColliderOf(parts, *result.m_collisionObject, child).collider;
        if (collider == nullptr || !InMask(*collider, layerMask) || (!hitTriggers && collider->IsTrigger())) {
            // Handing back the unchanged fraction keeps the ray at its present length, so a
            // rejected collider does not hide what lies behind it.
            return m_closestHitFraction;
        }
        // Each accepted hit shortens the ray, so a later one is no farther away: the last collider
        // stored matches the base's point and normal.
        hitCollider = collider;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    std::uint32_t layerMask;
    bool hitTriggers;
    detail::PhysicsWorldParts& parts;
    Collider* hitCollider = nullptr;
};

} // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxLength, std::uint32_t layerMask, bool hitTriggers) {
    const float directionLength = glm::length(direction);
    // The negated comparisons also turn away NaN, which fails every ordering test. An infinite
    // maxLength passes and is cut to longestRay below.
    if (!(maxLength > 0.0f) || !std::isfinite(directionLength) || !(directionLength > 0.0f) ||
        !std::isfinite(origin.x + origin.y + origin.z)) {
        return std::nullopt;
    }
    const float length = std::min(maxLength, longestRay);
    // Owners and shapes are settled first, then poses. False leaves pending forces and the awake
    // marks for the next step.
    Flush();
    if (PushTransforms(false)) {
        _parts->world.updateAabbs();
    }

    const glm::vec3 unit = direction / directionLength;
    const btVector3 from = detail::ToBullet(origin);
    const btVector3 to = detail::ToBullet(origin + unit * length);
    LayerRayCallback callback(from, to, layerMask, hitTriggers, *_parts);
    callback.m_collisionFilterGroup = -1;
    callback.m_collisionFilterMask = -1;
    _parts->world.rayTest(from, to, callback);
    if (!callback.hasHit() || callback.hitCollider == nullptr) {
        return std::nullopt;
    }
    Collider& collider = *callback.hitCollider;
    const detail::BodyRecord* body = detail::BodyRecordOf(*_parts, collider.Entry());
    RaycastHit hit;
    hit.point = detail::ToGlm(callback.m_hitPointWorld);
    hit.normal = detail::ToGlm(callback.m_hitNormalWorld.normalized());
    // The fraction is of the cut length, not of maxLength: 0.25 of a ray of 8 gives 2.
    hit.distance = callback.m_closestHitFraction * length;
    hit.collider = Ref<Collider>(&collider);
    // Scenery has no body record, so its hit carries an empty body reference.
    hit.body = Ref<RigidBody>(body != nullptr ? body->component : nullptr);
    hit.object = Ref<SceneObject>(&collider.GetObject());
    return hit;
}

} // namespace Engine
