#include "engine/physics/rigid_body.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/physics_world.hpp"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <cmath>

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
    if (_world != nullptr) {
        _world->RemoveBody(*this);
    }
}

void RigidBody::SetMass(float mass) {
    BW_ASSERT(std::isfinite(mass) && mass > 0.0f, "RigidBody mass must be positive and finite");
    _mass = mass;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    if (_kinematic == kinematic) {
        return;
    }
    if (_world != nullptr) {
        _world->SetBodyKinematic(*this, kinematic);
    } else {
        _kinematic = kinematic;
    }
}

void RigidBody::SetGravity(bool gravity) {
    _gravity = gravity;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

void RigidBody::SetLinearDamping(float damping) {
    BW_ASSERT(damping >= 0.0f && damping <= 1.0f, "RigidBody linear damping must be in 0..1");
    _linearDamping = damping;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

void RigidBody::SetAngularDamping(float damping) {
    BW_ASSERT(damping >= 0.0f && damping <= 1.0f, "RigidBody angular damping must be in 0..1");
    _angularDamping = damping;
    if (_world != nullptr) {
        _world->BodyChanged(*this);
    }
}

glm::vec3 RigidBody::Velocity() const {
    return _body != nullptr && _world != nullptr ? detail::ToGlm(_body->getLinearVelocity()) : _velocity;
}

void RigidBody::SetVelocity(const glm::vec3& velocity) {
    _velocity = velocity;
    if (_body != nullptr && _world != nullptr && !_kinematic) {
        _body->setLinearVelocity(detail::ToBullet(velocity));
        _body->activate(true);
    }
}

glm::vec3 RigidBody::AngularVelocity() const {
    return _body != nullptr && _world != nullptr ? detail::ToGlm(_body->getAngularVelocity())
                                                 : _angularVelocity;
}

void RigidBody::SetAngularVelocity(const glm::vec3& velocity) {
    _angularVelocity = velocity;
    if (_body != nullptr && _world != nullptr && !_kinematic) {
        _body->setAngularVelocity(detail::ToBullet(velocity));
        _body->activate(true);
    }
}

void RigidBody::AddForce(const glm::vec3& force) {
    if (_kinematic) {
        return;
    }
    _pendingForce += force;
    _hasPendingForce = true;
}

bool RigidBody::IsSleeping() const {
    return _world != nullptr && !_kinematic && _body != nullptr &&
           _body->getActivationState() == ISLAND_SLEEPING;
}

bool RigidBody::IsAtRest() const {
    // A pending force wakes the body at the next step: it is about to move.
    return _world == nullptr || _kinematic || (IsSleeping() && !_hasPendingForce);
}

void RigidBody::WakeUp() {
    if (_body != nullptr && _world != nullptr && !_kinematic) {
        _body->activate(true);
    }
}

std::vector<Ref<Collider>> RigidBody::Colliders() const {
    if (_world != nullptr) {
        _world->Flush();
    }
    std::vector<Ref<Collider>> result;
    result.reserve(_colliders.size());
    for (Collider* collider : _colliders) {
        result.emplace_back(collider);
    }
    return result;
}

void RigidBody::OnEnable() {
    if (Scene* scene = GetScene()) {
        PhysicsWorld::Of(*scene).AddBody(*this);
    }
}

void RigidBody::OnDisable() {
    if (_world != nullptr) {
        _world->RemoveBody(*this);
    }
}

} // namespace Engine
