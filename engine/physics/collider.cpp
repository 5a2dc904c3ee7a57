#include "engine/physics/collider.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace Engine {

BW_DESCRIBE(Collider, Component) {
    d.Property("isTrigger", &Collider::IsTrigger, &Collider::SetTrigger)
        .Property("center", &Collider::Center, &Collider::SetCenter);
}

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already: the scene disables a component before it frees it.
    if (_world != nullptr) {
        _world->RemoveCollider(*this);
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
    if (_world == nullptr) {
        return {};
    }
    _world->Flush();
    return Ref<RigidBody>(_body);
}

void Collider::OnEnable() {
    if (Scene* scene = GetScene()) {
        PhysicsWorld::Of(*scene).AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (_world != nullptr) {
        _world->RemoveCollider(*this);
    }
}

void Collider::ShapeChanged() {
    if (_world != nullptr) {
        _world->ColliderChanged(*this);
    } else {
        _shape.reset();
    }
}

} // namespace Engine
