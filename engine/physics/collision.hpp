#pragma once

#include "engine/core/ref.hpp"

#include <glm/vec3.hpp>

namespace Engine {

class Collider;
class RigidBody;

/// What a collision-begin event tells one side about the other.
///
/// Made by `PhysicsWorld` after a step, once per collider pair that began touching, and handed to
/// `Component::OnCollisionBegin` of each side (see `PhysicsWorld` for which components get it).
struct Collision {
    /// The other side's collider. Alive when the event is delivered; a Ref because the receiver may
    /// keep the record and an earlier receiver may destroy it.
    Ref<Collider> collider;
    /// The other collider's body, or an empty Ref when it is scenery (no body).
    Ref<RigidBody> body;
    /// This side's linear velocity minus the other side's, both taken before the step that made the
    /// contact (a side without a body counts as still). Metres per second, world space.
    glm::vec3 relativeVelocity{0.0f};
    /// A contact point of the pair after the step, world space.
    glm::vec3 point{0.0f};
    /// This side's own linear velocity, taken before the step that made the contact (zero without a
    /// body): the speed it arrived with, which the step's contact resolution has already changed.
    /// Metres per second, world space.
    glm::vec3 velocity{0.0f};
};

} // namespace Engine
