// PhysicsWorld: bodies and colliders entering and leaving, finding each collider's body, building the
// bodies' shapes, and waking what rested on something that left.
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

void EraseValue(std::vector<ColliderHandle>& list, ColliderHandle value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool Listed(const std::vector<ColliderHandle>& list, ColliderHandle value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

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
    _ownerOfObject.clear();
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

RigidBody* PhysicsWorld::FindOwner(const Collider& collider) {
    const SceneObject* object = &collider.GetObject();
    if (const auto known = _ownerOfObject.find(object); known != _ownerOfObject.end()) {
        return known->second;
    }
    RigidBody* owner = nullptr;
    for (const SceneObject* node = object; node != nullptr && owner == nullptr; node = node->Parent()) {
        for (const Ref<RigidBody>& body : node->FindAll<RigidBody>()) {
            if (body->IsInWorld()) {
                owner = body.Get();
                break;
            }
        }
    }
    _ownerOfObject.emplace(object, owner);
    return owner;
}

void PhysicsWorld::ResolveCollider(ColliderHandle handle) {
    ColliderRecord& record = *_parts->colliders.Find(handle);
    record.pendingResolve = false;
    const Collider& collider = *record.component;
    RigidBody* owner = FindOwner(collider);
    const BodyHandle ownerHandle = owner != nullptr ? owner->Entry() : BodyHandle{};
    const bool standalone = collider.IsTrigger() || !collider.IsConvex() || owner == nullptr;
    const bool offset = owner != nullptr && &collider.GetObject() != &owner->GetObject();
    if (record.shape != nullptr && record.body == ownerHandle && (record.object != nullptr) == standalone) {
        if (standalone) {
            return;
        }
        const BodyRecord& body = *_parts->bodies.Find(ownerHandle);
        if (Listed(body.offsetColliders, handle) == offset && Listed(body.colliders, handle)) {
            return;
        }
    }
    DetachCollider(handle);
    if (record.shape == nullptr) {
        record.shape = std::shared_ptr<btCollisionShape>(
            collider.CreateShape(glm::abs(collider.GetObject().GetTransform().WorldScale())));
    }
    if (standalone) {
        AttachStandalone(handle, ownerHandle);
        return;
    }
    record.body = ownerHandle;
    BodyRecord& body = *_parts->bodies.Find(ownerHandle);
    const auto place =
        std::lower_bound(body.colliders.begin(), body.colliders.end(), collider.InstanceId(),
                         [this](ColliderHandle other, std::uint64_t id) {
                             return _parts->colliders.Find(other)->component->InstanceId() < id;
                         });
    body.colliders.insert(place, handle);
    if (offset) {
        body.offsetColliders.push_back(handle);
    }
    MarkShapeDirty(ownerHandle);
}

void PhysicsWorld::AttachStandalone(ColliderHandle handle, BodyHandle bodyHandle) {
    ColliderRecord& record = *_parts->colliders.Find(handle);
    BodyRecord* body = _parts->bodies.Find(bodyHandle);
    const Collider& collider = *record.component;
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.shape.get());
    const bool trigger = collider.IsTrigger();
    const ObjectKind kind =
        trigger ? (body != nullptr ? ObjectKind::BodyTrigger : ObjectKind::Trigger) : ObjectKind::Static;
    object->setUserIndex(static_cast<int>(kind));
    object->setUserIndex2(static_cast<int>(handle.slot));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    const btTransform pose = detail::ColliderPose(collider);
    object->setWorldTransform(pose);
    object->setInterpolationWorldTransform(pose);
    if (body != nullptr) {
        // A body never meets the triggers and meshes it carries.
        object->setIgnoreCollisionCheck(body->native.get(), true);
    }
    _parts->world.addCollisionObject(object.get(), detail::FilterGroupOf(*object), -1);
    if (!trigger) {
        // Scenery never moves by itself: asleep, it lets resting bodies skip the exact test. Triggers stay
        // awake, so that they also find bodies that fell asleep before the trigger appeared.
        object->forceActivationState(ISLAND_SLEEPING);
    }
    record.syncedVersion = collider.GetObject().GetTransform().Version();
    record.object = std::move(object);
    record.body = body != nullptr ? bodyHandle : BodyHandle{};
    record.standaloneIndex = _parts->standalone.size();
    _parts->standalone.push_back(handle);
    if (body != nullptr) {
        body->attachedStandalone.push_back(handle);
    }
}

void PhysicsWorld::DetachCollider(ColliderHandle handle) {
    ColliderRecord& record = *_parts->colliders.Find(handle);
    BodyRecord* body = _parts->bodies.Find(record.body);
    if (record.object != nullptr) {
        WakeTouching(*record.object);
        RemoveFromBullet(*record.object);
        // Swap-remove from the pose pass's list.
        auto& standalone = _parts->standalone;
        const ColliderHandle last = standalone.back();
        standalone[record.standaloneIndex] = last;
        _parts->colliders.Find(last)->standaloneIndex = record.standaloneIndex;
        standalone.pop_back();
        record.standaloneIndex = static_cast<std::size_t>(-1);
        if (body != nullptr) {
            EraseValue(body->attachedStandalone, handle);
        }
        record.object.reset();
    } else if (body != nullptr) {
        EraseValue(body->colliders, handle);
        EraseValue(body->offsetColliders, handle);
        MarkShapeDirty(record.body);
    }
    record.body = {};
}

void PhysicsWorld::RebuildBody(BodyHandle handle) {
    BodyRecord& body = *_parts->bodies.Find(handle);
    body.shapeDirty = false;
    btRigidBody& native = *body.native;
    if (native.getBroadphaseHandle() != nullptr) {
        // Bullet caches the shape in the broadphase and the contact algorithms: a new shape means
        // leaving and coming back.
        WakeTouching(native);
        RemoveFromBullet(native);
    }
    const Transform& transform = body.component->GetObject().GetTransform();
    std::vector<std::shared_ptr<btCollisionShape>> childShapes;
    std::shared_ptr<btCollisionShape> shape;
    bool compound = false;
    const auto& colliders = body.colliders;
    const ColliderRecord* sole = colliders.size() == 1 ? _parts->colliders.Find(colliders.front()) : nullptr;
    if (colliders.empty()) {
        shape = _parts->emptyShape;
    } else if (sole != nullptr && &sole->component->GetObject() == &body.component->GetObject() &&
               sole->component->Center() == glm::vec3(0.0f)) {
        // One collider at the body's own pose: its shape directly, which Bullet handles faster than a
        // compound of one.
        shape = sole->shape;
        childShapes.push_back(shape);
    } else {
        auto compoundShape =
            std::make_shared<detail::CompoundShape>(colliders.size() > 8, static_cast<int>(colliders.size()));
        for (ColliderHandle child : colliders) {
            ColliderRecord& collider = *_parts->colliders.Find(child);
            compoundShape->AddChild(detail::RelativePose(transform, *collider.component),
                                    collider.shape.get());
            childShapes.push_back(collider.shape);
            collider.syncedVersion = collider.component->GetObject().GetTransform().Version();
        }
        compoundShape->Finish();
        shape = std::move(compoundShape);
        compound = true;
    }
    native.setCollisionShape(shape.get());
    body.shape = std::move(shape);
    body.childShapes = std::move(childShapes);
    body.shapeColliders = colliders;
    body.compound = compound;
    const ColliderRecord* only = colliders.size() == 1 ? _parts->colliders.Find(colliders.front()) : nullptr;
    body.soleCollider = only != nullptr ? only->component : nullptr;
    body.soleColliderId = only != nullptr ? only->id : 0;

    const btTransform pose = detail::WorldPose(transform);
    native.setWorldTransform(pose);
    native.setInterpolationWorldTransform(pose);
    body.syncedVersion = transform.Version();
    body.syncedSubtreeVersion = transform.SubtreeVersion();
    ConfigureBody(body);
    _parts->world.addRigidBody(&native, detail::FilterGroupOf(native), -1);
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
        (manifold.getBody0() == &object ? manifold.getBody1() : manifold.getBody0())->activate();
    }
}

} // namespace Engine
