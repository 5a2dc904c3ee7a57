/*
 * Sets up the Bullet world, empties it again, and gives access to the live state of its bodies.
 * Every call that takes a handle looks it up in a record table first, so a stale or unset handle
 * yields a neutral answer or no effect. Calls that set motion also pass over kinematic bodies. The
 * two queries that link colliders and bodies run Flush before they look, because membership
 * changes wait in a queue until then.
 */
#include "engine/physics/physics_world.hpp"

#include "engine/core/scene.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/bullet_math.hpp"
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/rigid_body.hpp"

namespace Engine {

PhysicsWorld::PhysicsWorld() : _parts(std::make_unique<detail::PhysicsWorldParts>()) {
    _parts->world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    _parts->world.getPairCache()->setOverlapFilterCallback(&_parts->filter);
    _parts->tracker.SetAwakeClock(&_parts->awakeClock);
}

PhysicsWorld::~PhysicsWorld() {
    // The scene destroys its objects before its systems, so the tables are normally empty by now; a
    // component that outlives the world must not call into it.
    for (detail::BodyRecord& body : _parts->bodies.Records()) {
        // A body has a broadphase handle only while it is in the Bullet world; RebuildBody adds
        // it, so a record can exist before its body is in there.
        if (body.native->getBroadphaseHandle() != nullptr) {
            _parts->world.removeRigidBody(body.native.get());
        }
    }
    for (detail::ColliderRecord& collider : _parts->colliders.Records()) {
        // Null for a collider that is part of a body's shape or not attached yet; those have no
        // Bullet object of their own.
        if (collider.object != nullptr) {
            _parts->world.removeCollisionObject(collider.object.get());
        }
    }
}

PhysicsWorld& PhysicsWorld::Of(Scene& scene) {
    if (PhysicsWorld* world = scene.GetSystem<PhysicsWorld>()) {
        return *world;
    }
    return scene.AddSystem<PhysicsWorld>();
}

void PhysicsWorld::SetAutoSimulation(bool on) {
    // Only a change from off to on clears the accumulator. Switching on when already on keeps the
    // time saved so far, for instance 0.015 s of the next 0.02 s step.
    if (on && !_autoSimulation) {
        _accumulator = 0.0;
    }
    _autoSimulation = on;
}

glm::vec3 PhysicsWorld::Gravity() const {
    return detail::ToGlm(_parts->world.getGravity());
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    _parts->world.setGravity(detail::ToBullet(gravity));
    // Bullet only updates awake bodies; sleeping ones would keep the old gravity.
    for (detail::BodyRecord& body : _parts->bodies.Records()) {
        ConfigureBody(body);
    }
}

std::size_t PhysicsWorld::BodyCount() const {
    return _parts->bodies.Size();
}

std::size_t PhysicsWorld::CollisionObjectCount() const {
    return static_cast<std::size_t>(_parts->world.getNumCollisionObjects());
}

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() {
    return _parts->world;
}

bool PhysicsWorld::Contains(BodyHandle body) const {
    return _parts->bodies.Contains(body);
}

bool PhysicsWorld::Contains(ColliderHandle collider) const {
    return _parts->colliders.Contains(collider);
}

// Zero can mean a body at rest or a handle with no record; Contains tells the two apart.
glm::vec3 PhysicsWorld::BodyVelocity(BodyHandle body) const {
    const detail::BodyRecord* record = _parts->bodies.Find(body);
    return record != nullptr ? detail::ToGlm(record->native->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetBodyVelocity(BodyHandle body, const glm::vec3& velocity) {
    if (detail::BodyRecord* record = _parts->bodies.Find(body); record != nullptr && !record->kinematic) {
        record->native->setLinearVelocity(detail::ToBullet(velocity));
        _parts->Unsettle(body.slot);
        // Bullet does not wake a body when its velocity is set, and a sleeping body is not moved,
        // so without this the new velocity would have no visible effect.
        record->native->activate(true);
    }
}

glm::vec3 PhysicsWorld::BodyAngularVelocity(BodyHandle body) const {
    const detail::BodyRecord* record = _parts->bodies.Find(body);
    return record != nullptr ? detail::ToGlm(record->native->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetBodyAngularVelocity(BodyHandle body, const glm::vec3& velocity) {
    if (detail::BodyRecord* record = _parts->bodies.Find(body); record != nullptr && !record->kinematic) {
        record->native->setAngularVelocity(detail::ToBullet(velocity));
        _parts->Unsettle(body.slot);
        record->native->activate(true);
    }
}

void PhysicsWorld::AddBodyForce(BodyHandle body, const glm::vec3& force) {
    if (detail::BodyRecord* record = _parts->bodies.Find(body); record != nullptr && !record->kinematic) {
        // Forces add up until a step uses them: (0, 10, 0) and then (5, 0, 0) leave (5, 10, 0).
        record->pendingForce += force;
        // Kept apart from the sum, since forces of +5 and -5 cancel to zero yet still count as
        // pending.
        record->hasPendingForce = true;
        _parts->Unsettle(body.slot);
    }
}

bool PhysicsWorld::BodyHasPendingForce(BodyHandle body) const {
    const detail::BodyRecord* record = _parts->bodies.Find(body);
    return record != nullptr && record->hasPendingForce;
}

bool PhysicsWorld::IsBodySleeping(BodyHandle body) const {
    const detail::BodyRecord* record = _parts->bodies.Find(body);
    // A body that Bullet merely wants to put to sleep still counts as awake, and a kinematic one
    // is never reported as sleeping.
    return record != nullptr && !record->kinematic && record->native->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeBody(BodyHandle body) {
    if (detail::BodyRecord* record = _parts->bodies.Find(body); record != nullptr && !record->kinematic) {
        _parts->Unsettle(body.slot);
        record->native->activate(true);
    }
}

std::vector<Ref<Collider>> PhysicsWorld::BodyColliders(BodyHandle body) {
    // Comes before the lookup because flushing can change the body's collider list and move
    // records, which would leave an earlier record pointer dangling.
    Flush();
    std::vector<Ref<Collider>> result;
    if (const detail::BodyRecord* record = _parts->bodies.Find(body)) {
        result.reserve(record->colliders.size());
        for (ColliderHandle collider : record->colliders) {
            // Used without a null check: this relies on DetachCollider having taken a collider off
            // its body's list before its record goes.
            result.emplace_back(_parts->colliders.Find(collider)->component);
        }
    }
    return result;
}

Ref<RigidBody> PhysicsWorld::AttachedBody(ColliderHandle collider) {
    Flush();
    const detail::BodyRecord* body = detail::BodyRecordOf(*_parts, collider);
    return Ref<RigidBody>(body != nullptr ? body->component : nullptr);
}

} // namespace Engine
