#pragma once

#include "engine/core/ref.hpp"

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class RigidBody;
class SceneObject;

/// The nearest collider a ray met (`PhysicsWorld::Raycast`).
struct RaycastHit {
    /// Where the ray met the collider's surface, world space.
    glm::vec3 point{0.0f};
    /// The surface normal there, unit length, world space.
    glm::vec3 normal{0.0f};
    /// Distance from the ray's origin to `point`, world units.
    float distance = 0.0f;
    /// The collider hit (for a body made of several colliders, the one the ray met).
    Ref<Collider> collider;
    /// The collider's body, or an empty Ref for scenery.
    Ref<RigidBody> body;
    /// The collider's scene object.
    Ref<SceneObject> object;
};

} // namespace Engine
