/*
 * Keeps a body's authored values and passes changes on to the physics world while the body is in
 * it. `_world` is set only between entering in `OnEnable` and leaving in `LeaveWorld`, and
 * `_entry` has a meaning only in that span, so each use of the entry is guarded by a test of
 * `_world`. Inside the world the velocities are read from the world; outside it the members hold
 * them, and a force waits in `_pendingForce` until the body enters.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"

#include <cmath>
#include <utility>

namespace Engine {

BW_DESCRIBE(RigidBody, Component) {
    d.Property("mass", &RigidBody::Mass, &RigidBody::SetMass, Positive{})
        .Property("kinematic", &RigidBody::Kinematic, &RigidBody::SetKinematic)
        .Property("gravity", &RigidBody::HasGravity, &RigidBody::SetGravity)
        .Property("linearDamping", &RigidBody::LinearDamping, &RigidBody::SetLinearDamping, InRange{0, 1})
        .Property("angularDamping", &RigidBody::AngularDamping, &RigidBody::SetAngularDamping, InRange{0, 1})
        .Property("velocity", &RigidBody::Velocity, &RigidBody::SetVelocity)
        .NotStored()
        .Property("angularVelocity", &RigidBody::AngularVelocity, &RigidBody::SetAngularVelocity)
        .NotStored()
        .ReadOnly("isSleeping", &RigidBody::IsSleeping);
}

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    // Normally gone already: the scene disables a component before it frees it.
    LeaveWorld();
}

// The value is stored before the world is told: `BodyChanged` gets only the entry, not the new
// mass. The gravity and damping setters keep the same order.
void RigidBody::SetMass(float mass) {
    BW_ASSERT(std::isfinite(mass) && mass > 0.0f, "RigidBody mass must be positive and finite");
    _mass = mass;
    if (_world != nullptr) {
        _world->BodyChanged(_entry);
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    // Setting the value it already has must not cost a removal and an addition.
    if (_kinematic == kinematic) {
        return;
    }
    _kinematic = kinematic;
    if (_world != nullptr) {
        _world->BodyKinematicChanged(_entry);
    }
}

void RigidBody::SetGravity(bool gravity) {
    _gravity = gravity;
    if (_world != nullptr) {
        _world->BodyChanged(_entry);
    }
}

void RigidBody::SetLinearDamping(float damping) {
    BW_ASSERT(damping >= 0.0f && damping <= 1.0f, "RigidBody linear damping must be in 0..1");
    _linearDamping = damping;
    if (_world != nullptr) {
        _world->BodyChanged(_entry);
    }
}

void RigidBody::SetAngularDamping(float damping) {
    BW_ASSERT(damping >= 0.0f && damping <= 1.0f, "RigidBody angular damping must be in 0..1");
    _angularDamping = damping;
    if (_world != nullptr) {
        _world->BodyChanged(_entry);
    }
}

glm::vec3 RigidBody::Velocity() const {
    return _world != nullptr ? _world->BodyVelocity(_entry) : _velocity;
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    _velocity = velocity;
    // For a kinematic body in the world the value goes no further than `_velocity`, which
    // `Velocity()` does not read there and `LeaveWorld` overwrites.
    if (_world != nullptr && !_kinematic) {
        _world->SetBodyVelocity(_entry, velocity);
    }
}

glm::vec3 RigidBody::AngularVelocity() const {
    return _world != nullptr ? _world->BodyAngularVelocity(_entry) : _angularVelocity;
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    _angularVelocity = velocity;
    if (_world != nullptr && !_kinematic) {
        _world->SetBodyAngularVelocity(_entry, velocity);
    }
}

void RigidBody::AddForce(const glm::vec3& force) {
    // Tested before `_world`, so that a kinematic body outside the world stores no force either.
    if (_kinematic) {
        return;
    }
    if (_world != nullptr) {
        _world->AddBodyForce(_entry, force);
        return;
    }
    // Forces add up while outside: two calls with (0, 5, 0) enter the world as one force of (0,
    // 10, 0).
    _pendingForce += force;
    _hasPendingForce = true;
}

bool RigidBody::IsSleeping() const {
    return _world != nullptr && !_kinematic && _world->IsBodySleeping(_entry);
}

bool RigidBody::IsAtRest() const {
    // A pending force wakes the body at the next step: it is about to move.
    return _world == nullptr || _kinematic || (IsSleeping() && !_world->BodyHasPendingForce(_entry));
}

void RigidBody::WakeUp() {
    if (_world != nullptr && !_kinematic) {
        _world->WakeBody(_entry);
    }
}

std::vector<Ref<Collider>> RigidBody::Colliders() const {
    return _world != nullptr ? _world->BodyColliders(_entry) : std::vector<Ref<Collider>>{};
}

void RigidBody::OnEnable() {
    Scene* scene = GetScene();
    // A body already in the world must not be added twice: the second entry would overwrite the
    // first, which could then never be removed.
    if (scene == nullptr || _world != nullptr) {
        return;
    }
    PhysicsWorld& world = PhysicsWorld::Of(*scene);
    // `_world` is still null while `AddBody` runs, so `Velocity()` and `AngularVelocity()` return
    // the stored starting values during that call.
    _entry = world.AddBody(*this);
    _world = &world;
    // Handed over once and cleared, or the same force would act again each time the body is
    // enabled.
    if (_hasPendingForce) {
        world.AddBodyForce(_entry, _pendingForce);
        _hasPendingForce = false;
        _pendingForce = glm::vec3(0.0f);
    }
}

void RigidBody::OnDisable() {
    LeaveWorld();
}

void RigidBody::LeaveWorld() {
    if (_world == nullptr) {
        return;
    }
    // It keeps moving as it did if it comes back.
    _velocity = _world->BodyVelocity(_entry);
    _angularVelocity = _world->BodyAngularVelocity(_entry);
    // The velocities are read above while the entry still exists. Both members are cleared before
    // `RemoveBody` runs, so the body already counts as outside during that call, and a second
    // `LeaveWorld` (disable, then destruction) returns at the top.
    PhysicsWorld* world = std::exchange(_world, nullptr);
    world->RemoveBody(std::exchange(_entry, BodyHandle{}));
}

} // namespace Engine
