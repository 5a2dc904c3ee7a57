#pragma once
// Where the physics world's objects sit, in Bullet's terms: shared by the world's source files.
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/bullet_math.hpp"

#include <LinearMath/btTransform.h>

namespace Engine::detail {

inline btTransform WorldPose(const Transform& transform) {
    return ToBullet(transform.Position(), transform.Rotation());
}

/// Where a collider's shape sits: its object's world pose, moved by the scaled centre.
inline btTransform ColliderPose(const Collider& collider) {
    const Transform& transform = collider.GetObject().GetTransform();
    return ToBullet(transform.ToWorldPoint(collider.Center()), transform.Rotation());
}

/// The collider's pose relative to the body's object.
inline btTransform RelativePose(const Transform& body, const Collider& collider) {
    return WorldPose(body).inverseTimes(ColliderPose(collider));
}

inline bool NearlyEqual(const btTransform& a, const btTransform& b) {
    constexpr btScalar tolerance = 1.0e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) {
        return false;
    }
    for (int row = 0; row < 3; ++row) {
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > tolerance * tolerance) {
            return false;
        }
    }
    return true;
}

inline int DepthOf(const SceneObject& object) {
    int depth = 0;
    for (const SceneObject* node = object.Parent(); node != nullptr; node = node->Parent()) {
        ++depth;
    }
    return depth;
}

} // namespace Engine::detail
