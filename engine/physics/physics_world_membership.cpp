// PhysicsWorld: bodies and colliders entering, changing and leaving, the queue of work they leave for
// the next step, and waking what rested on something that left. Which body each collider belongs to,
// and the shapes built from that, are in physics_world_attachment.cpp.
#include "engine/core/assert.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/detail/compound_shape.hpp"
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/detail/poses.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>
#include <glm/common.hpp>

namespace Engine {

namespace {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::ObjectKind;

} // namespace

BodyHandle PhysicsWorld::AddBody(RigidBody& body) {
    BW_ASSERT(!body.IsInWorld(), "RigidBody entered the physics world twice");
    const Transform& transform = body.GetObject().GetTransform();
    BodyRecord record;
    record.component = &body;
    record.kinematic = body.Kinematic();
    btRigidBody::btRigidBodyConstructionInfo info(body.Mass(), nullptr, _parts->emptyShape.get());
    record.native = std::make_unique<btRigidBody>(info);
    btRigidBody& native = *record.native;
    const btTransform pose = detail::WorldPose(transform);
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    native.setLinearVelocity(record.kinematic ? btVector3(0, 0, 0) : detail::ToBullet(body.Velocity()));
    native.setAngularVelocity(record.kinematic ? btVector3(0, 0, 0)
                                               : detail::ToBullet(body.AngularVelocity()));
    native.setInterpolationLinearVelocity(native.getLinearVelocity());
    native.setInterpolationAngularVelocity(native.getAngularVelocity());
    native.clearForces();
    record.syncedVersion = transform.Version();
    record.depth = detail::DepthOf(body.GetObject());
    // Awake until it has been seen asleep: its pairs are looked at from its first step.
    record.lastAwakeStep = _stepCount;
    record.previousAwakeStep = _stepCount;
    // Appended after bodies no deeper than it, the order stays parents first without a sort.
    const auto& bodies = _parts->bodies.Records();
    if (!bodies.empty() && bodies.back().depth > record.depth) {
        _bodyOrderDirty = true;
    }
    const BodyHandle handle = _parts->bodies.Insert(std::move(record));
    native.setUserIndex2(static_cast<int>(handle.slot));
    // Awake until a step has seen it: its pairs are looked at from its first step on.
    detail::EnsureSlot(_parts->bodyAwake, handle.slot, 1);
    _parts->bodyAwake[handle.slot] = 1;
    if (handle.slot >= _parts->bodySync.size()) {
        _parts->bodySync.resize(static_cast<std::size_t>(handle.slot) + 1);
    }
    _parts->bodySync[handle.slot] = {&body.GetObject().GetTransform(), &native, 0, false};
    MarkShapeDirty(handle);
    // Colliders at or below it may have belonged to a body higher up, or been scenery.
    for (const Ref<Collider>& collider : body.GetObject().FindAllBelow<Collider>()) {
        if (collider->IsInWorld()) {
            MarkPending(collider->Entry());
        }
    }
    return handle;
}

void PhysicsWorld::RemoveBody(BodyHandle handle) {
    BodyRecord* body = _parts->bodies.Find(handle);
    if (body == nullptr) {
        return;
    }
    btRigidBody& native = *body->native;
    if (native.getBroadphaseHandle() != nullptr) {
        WakeTouching(native);
        RemoveFromBullet(native);
    }
    // Its colliders find their new place (a body higher up, or scenery) at the next update.
    for (ColliderHandle collider : body->colliders) {
        _parts->colliders.Find(collider)->body = {};
        MarkPending(collider);
    }
    for (ColliderHandle collider : body->attachedStandalone) {
        ColliderRecord& record = *_parts->colliders.Find(collider);
        // Its object is rebuilt at the next update; until then it must not name a body that is gone.
        record.object->setIgnoreCollisionCheck(&native, false);
        record.body = {};
        MarkPending(collider);
    }
    const std::size_t place = _parts->bodies.IndexOf(handle);
    const int depth = body->depth;
    const BodyRecord removed = _parts->bodies.Remove(handle);
    // The last record moved into the gap: parents still come first unless it is of another depth.
    const auto& bodies = _parts->bodies.Records();
    if (place < bodies.size() && bodies[place].depth != depth) {
        _bodyOrderDirty = true;
    }
}

ColliderHandle PhysicsWorld::AddCollider(Collider& collider) {
    BW_ASSERT(!collider.IsInWorld(), "Collider entered the physics world twice");
    ColliderRecord record;
    record.component = &collider;
    record.id = collider.InstanceId();
    const ColliderHandle handle = _parts->colliders.Insert(std::move(record));
    detail::EnsureSlot(_parts->colliderAwake, handle.slot, detail::awakeBeforeStepBit);
    _parts->colliderAwake[handle.slot] = detail::awakeBeforeStepBit;
    MarkPending(handle);
    return handle;
}

void PhysicsWorld::RemoveCollider(ColliderHandle handle) {
    if (!_parts->colliders.Contains(handle)) {
        return;
    }
    DetachCollider(handle);
    const ColliderRecord removed = _parts->colliders.Remove(handle);
}

void PhysicsWorld::BodyChanged(BodyHandle handle) {
    if (BodyRecord* body = _parts->bodies.Find(handle)) {
        ConfigureBody(*body);
    }
}

void PhysicsWorld::ColliderChanged(ColliderHandle handle) {
    if (!_parts->colliders.Contains(handle)) {
        return;
    }
    DetachCollider(handle);
    _parts->colliders.Find(handle)->shape.reset();
    MarkPending(handle);
}

void PhysicsWorld::BodyKinematicChanged(BodyHandle handle) {
    BodyRecord* body = _parts->bodies.Find(handle);
    if (body == nullptr || body->kinematic == body->component->Kinematic()) {
        return;
    }
    btRigidBody& native = *body->native;
    const bool inBullet = native.getBroadphaseHandle() != nullptr;
    // Bullet keeps a body's role in lists made when it was added: flipping the flag in place would leave
    // it hanging, so it leaves and comes back.
    if (inBullet) {
        WakeTouching(native);
        RemoveFromBullet(native);
    }
    body->kinematic = body->component->Kinematic();
    const Transform& transform = body->component->GetObject().GetTransform();
    const btTransform pose = detail::WorldPose(transform);
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    body->syncedVersion = transform.Version();
    if (body->kinematic) {
        native.setLinearVelocity(btVector3(0, 0, 0));
        native.setAngularVelocity(btVector3(0, 0, 0));
        body->hasPendingForce = false;
        body->pendingForce = glm::vec3(0.0f);
    }
    native.setInterpolationLinearVelocity(native.getLinearVelocity());
    native.setInterpolationAngularVelocity(native.getAngularVelocity());
    if (inBullet) {
        ConfigureBody(*body);
        _parts->world.addRigidBody(&native, detail::FilterGroupOf(native), -1);
    }
}

void PhysicsWorld::ConfigureBody(BodyRecord& body) {
    const RigidBody& values = *body.component;
    btRigidBody& native = *body.native;
    // Its activation is set below.
    _parts->Unsettle(detail::SlotOf(native));
    const btCollisionShape& shape = *native.getCollisionShape();
    int flags = native.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body.kinematic) {
        native.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        native.setUserIndex(static_cast<int>(ObjectKind::Kinematic));
        // Without this a kinematic body falls asleep and stops following its transform.
        native.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        if (shape.getShapeType() != EMPTY_SHAPE_PROXYTYPE) {
            shape.calculateLocalInertia(values.Mass(), inertia);
        }
        native.setMassProps(values.Mass(), inertia);
        native.setUserIndex(static_cast<int>(ObjectKind::Dynamic));
        native.forceActivationState(ACTIVE_TAG);
        native.setDeactivationTime(0.0f);
    }
    // After setMassProps, which marks a body of mass 0 as static.
    native.setCollisionFlags(flags);
    native.updateInertiaTensor();
    native.setDamping(values.LinearDamping(), values.AngularDamping());
    int bodyFlags = native.getFlags();
    if (values.HasGravity()) {
        bodyFlags &= ~BT_DISABLE_WORLD_GRAVITY;
    } else {
        bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    }
    native.setFlags(bodyFlags);
    native.setGravity(values.HasGravity() && !body.kinematic ? _parts->world.getGravity()
                                                             : btVector3(0, 0, 0));
}

void PhysicsWorld::Flush() {
    if (_flushing) {
        return;
    }
    _flushing = true;
    FlushReparented();
    for (std::size_t i = 0; i < _pendingColliders.size(); ++i) {
        const Collider* collider = _pendingColliders[i].Get();
        if (collider == nullptr || !collider->IsInWorld()) {
            continue;
        }
        const ColliderRecord* record = _parts->colliders.Find(collider->Entry());
        if (record != nullptr && record->pendingResolve) {
            ResolveCollider(collider->Entry());
        }
    }
    _pendingColliders.clear();
    // Clearing a map clears all its buckets, filled or not: most flushes have nothing to clear.
    if (!_ownerOfObject.empty()) {
        _ownerOfObject.clear();
    }
    for (std::size_t i = 0; i < _pendingBodies.size(); ++i) {
        const RigidBody* body = _pendingBodies[i].Get();
        if (body == nullptr || !body->IsInWorld()) {
            continue;
        }
        const BodyRecord* record = _parts->bodies.Find(body->Entry());
        if (record != nullptr && record->shapeDirty) {
            RebuildBody(body->Entry());
        }
    }
    _pendingBodies.clear();
    if (_bodyOrderDirty) {
        // Parents before children, so that writing a parent's pose never moves a child already written.
        _parts->bodies.StableSort([](const BodyRecord& a, const BodyRecord& b) { return a.depth < b.depth; });
        _bodyOrderDirty = false;
    }
    _flushing = false;
}

void PhysicsWorld::FlushReparented() {
    for (std::size_t i = 0; i < _reparented.size(); ++i) {
        const SceneObject* object = _reparented[i].Get();
        if (object == nullptr) {
            continue;
        }
        for (const Ref<Collider>& collider : object->FindAllBelow<Collider>(true)) {
            if (collider->IsInWorld()) {
                MarkPending(collider->Entry());
            }
        }
        for (const Ref<RigidBody>& body : object->FindAllBelow<RigidBody>(true)) {
            if (!body->IsInWorld()) {
                continue;
            }
            _parts->bodies.Find(body->Entry())->depth = detail::DepthOf(body->GetObject());
            _bodyOrderDirty = true;
            // Colliders above it may now be below it, or the other way round.
            for (const Ref<Collider>& collider : body->GetObject().FindAllBelow<Collider>()) {
                if (collider->IsInWorld()) {
                    MarkPending(collider->Entry());
                }
            }
        }
    }
    _reparented.clear();
}

void PhysicsWorld::OnParentChanged(SceneObject& object) {
    _reparented.emplace_back(&object);
}

void PhysicsWorld::MarkPending(ColliderHandle handle) {
    ColliderRecord* collider = _parts->colliders.Find(handle);
    if (collider != nullptr && !collider->pendingResolve) {
        collider->pendingResolve = true;
        _pendingColliders.emplace_back(collider->component);
    }
}

void PhysicsWorld::MarkShapeDirty(BodyHandle handle) {
    BodyRecord* body = _parts->bodies.Find(handle);
    if (body != nullptr && !body->shapeDirty) {
        body->shapeDirty = true;
        _pendingBodies.emplace_back(body->component);
    }
}

void PhysicsWorld::RemoveFromBullet(btCollisionObject& object) {
    BW_ASSERT(!_inBulletCall, "a physics object left the world from inside a Bullet step");
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        _parts->world.removeRigidBody(body);
    } else {
        _parts->world.removeCollisionObject(&object);
    }
}

void PhysicsWorld::WakeTouching(const btCollisionObject& object) {
    // Bullet does not wake what rests on a body that leaves: without this a box would float where its
    // support was.
    btCollisionDispatcher& dispatcher = _parts->dispatcher;
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int i = 0; i < manifoldCount; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        if (manifold.getBody0() != &object && manifold.getBody1() != &object) {
            continue;
        }
        // The manifold goes with the object: the pairs the contact pass skipped while asleep are
        // brought up to date first.
        KeepSleepingPairs(manifold);
        const btCollisionObject& other =
            manifold.getBody0() == &object ? *manifold.getBody1() : *manifold.getBody0();
        if (detail::IsBody(detail::KindOf(other))) {
            _parts->Unsettle(detail::SlotOf(other));
        }
        other.activate();
    }
}

} // namespace Engine
