/*
 * Keeps a collider's entry in its scene's physics world in step with the component being enabled,
 * changed and disabled. A non-null world pointer means the entry is valid, and each call that
 * passes the entry to the world tests that pointer first. Setters store the new value before
 * reporting it.
 */
#include "engine/physics/collider.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <utility>

namespace Engine {

BW_DESCRIBE(Collider, Component) {
    d.Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
        .Property("center", &Collider::Center, &Collider::SetCenter);
}

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already: the scene disables a component before it frees it.
    if (_world != nullptr) {
        std::exchange(_world, nullptr)->RemoveCollider(_entry);
    }
}

void Collider::SetTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) {
        return;
    }
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

Ref<RigidBody> Collider::AttachedBody() const {
    return _world != nullptr ? _world->AttachedBody(_entry) : Ref<RigidBody>();
}

void Collider::OnEnable() {
    Scene* scene = GetScene();
    if (scene == nullptr || _world != nullptr) {
        return;
    }
    PhysicsWorld& world = PhysicsWorld::Of(*scene);
    _entry = world.AddCollider(*this);
    _world = &world;
}

void Collider::OnDisable() {
    if (_world != nullptr) {
        // Both members are reset before the removal runs, so code reached from it sees a collider
        // outside the world.
        std::exchange(_world, nullptr)->RemoveCollider(std::exchange(_entry, ColliderHandle{}));
    }
}

void Collider::ShapeChanged() {
    // Outside the world there is nothing to update: entering it creates the shape from the members
    // as they are then.
    if (_world != nullptr) {
        _world->ColliderChanged(_entry);
    }
}

} // namespace Engine
