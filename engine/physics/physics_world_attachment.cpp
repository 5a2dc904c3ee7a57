// PhysicsWorld: finding the body each collider belongs to, attaching colliders to it (as a child of
// its compound shape, or as a static object of their own when there is no body), and rebuilding a
// body's shape when its colliders change.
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

// Keeps the order of the remaining handles, which the binary search over a body's colliders in
// ResolveCollider depends on.
void EraseValue(std::vector<ColliderHandle>& list, ColliderHandle value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

bool Listed(const std::vector<ColliderHandle>& list, ColliderHandle value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Climbs from the collider's object towards the root and takes the first body that is in the
// world, so the nearest one wins. A body outside the world is passed over: with such a body on a
// wheel and a running one on the car above it, the wheel's collider belongs to the car.
RigidBody* PhysicsWorld::FindOwner(const Collider& collider) {
    const SceneObject* object = &collider.GetObject();
    // Null results are remembered too, so objects without a body are also searched once. An entry
    // holds only while the hierarchy and the set of running bodies stay the same, and nothing here
    // clears it.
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

// Works out where the collider belongs, returns early if it is already there, and otherwise
// detaches it and attaches it anew. The handle must refer to a live record, as the lookup is not
// checked.
void PhysicsWorld::ResolveCollider(ColliderHandle handle) {
    ColliderRecord& record = *_parts->colliders.Find(handle);
    record.pendingResolve = false;
    const Collider& collider = *record.component;
    RigidBody* owner = FindOwner(collider);
    const BodyHandle ownerHandle = owner != nullptr ? owner->Entry() : BodyHandle{};
    // Triggers, non-convex colliders and colliders without a body get a Bullet object of their
    // own. A trigger or mesh under a body still records that body as its owner.
    const bool standalone = collider.IsTrigger() || !collider.IsConvex() || owner == nullptr;
    const bool offset = owner != nullptr && &collider.GetObject() != &owner->GetObject();
    // A missing shape always fails this test, so the collider goes through detaching and gets a
    // new shape below.
    if (record.shape != nullptr && record.body == ownerHandle && (record.object != nullptr) == standalone) {
        if (standalone) {
            return;
        }
        const BodyRecord& body = *_parts->bodies.Find(ownerHandle);
        if (Listed(body.offsetColliders, handle) == offset && Listed(body.colliders, handle)) {
            return;
        }
    }
    // Must run while the record still names its old body and object, since it uses both to undo
    // the old attachment.
    DetachCollider(handle);
    // A shape that is still there is reused when only the owner changed. The scale is made
    // positive, so a mirrored (-2, 1, 1) builds the same size as (2, 1, 1).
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
    // Keeps the list sorted by instance id, whatever order colliders resolve in: id 5 goes between
    // 3 and 9. This order becomes the child order of the compound shape.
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
    // A mesh carried by a body is still Static here; only triggers are told apart by whether they
    // have a body.
    const ObjectKind kind =
        trigger ? (body != nullptr ? ObjectKind::BodyTrigger : ObjectKind::Trigger) : ObjectKind::Static;
    object->setUserIndex(static_cast<int>(kind));
    object->setUserIndex2(static_cast<int>(handle.slot));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (trigger) {
        // Bullet still finds the contacts of such an object but does not push anything apart,
        // which is what lets triggers report without blocking.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object->setCollisionFlags(flags);
    const btTransform pose = detail::ColliderPose(collider);
    object->setWorldTransform(pose);
    object->setInterpolationWorldTransform(pose);
    // Setting this on one side is enough, because Bullet's dispatcher asks both objects before it
    // tests a pair.
    if (body != nullptr) {
        // A body never meets the triggers and meshes it carries.
        object->setIgnoreCollisionCheck(body->native.get(), true);
    }
    // Bullet computes the object's bounds as it is added, so shape and pose must be set by now.
    // The mask -1 has every bit set and so excludes no group.
    _parts->world.addCollisionObject(object.get(), detail::FilterGroupOf(*object), -1);
    if (!trigger) {
        // Scenery never moves by itself: asleep, it lets resting bodies skip the exact test. Triggers stay
        // awake, so that they also find bodies that fell asleep before the trigger appeared.
        object->forceActivationState(ISLAND_SLEEPING);
    }
    record.syncedVersion = collider.GetObject().GetTransform().Version();
    record.object = std::move(object);
    record.body = body != nullptr ? bodyHandle : BodyHandle{};
    // Taken before the push, so the size is the index the handle is about to get: with 4 entries
    // it is 4.
    record.standaloneIndex = _parts->standalone.size();
    _parts->standalone.push_back(handle);
    if (body != nullptr) {
        body->attachedStandalone.push_back(handle);
    }
}

// Undoes either kind of attachment and leaves the record without body or object, but with its
// shape for ResolveCollider to reuse. On a collider that was never attached it changes nothing of
// substance.
void PhysicsWorld::DetachCollider(ColliderHandle handle) {
    ColliderRecord& record = *_parts->colliders.Find(handle);
    BodyRecord* body = _parts->bodies.Find(record.body);
    if (record.object != nullptr) {
        // Neighbours are woken first, because removal from Bullet also drops the contacts that
        // show who was touching.
        WakeTouching(*record.object);
        RemoveFromBullet(*record.object);
        // Swap-remove from the pose pass's list.
        auto& standalone = _parts->standalone;
        // Removing B from [A, B, C, D] puts D in place 1, updates D's index to 1 and drops the
        // end. When the handle is itself the last, it is written over itself, so its index may be
        // cleared only afterwards.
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
        // The body's current shape may still use this collider's shape; the body's childShapes
        // share ownership of it until the rebuild replaces them.
        MarkShapeDirty(record.body);
    }
    record.body = {};
}

// Takes the body out of Bullet if it is in, chooses a shape for its present colliders, refreshes
// pose and settings, and adds it back. Also serves for the first entry, when there is nothing to
// take out.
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
        // Bullet needs a shape on every body, so one without colliders gets the shared empty one
        // and can still be simulated.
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
            // The compound receives a raw pointer, so childShapes below holds the shared ownership
            // that keeps each child alive.
            compoundShape->AddChild(detail::RelativePose(transform, *collider.component),
                                    collider.shape.get());
            childShapes.push_back(collider.shape);
            collider.syncedVersion = collider.component->GetObject().GetTransform().Version();
        }
        compoundShape->Finish();
        shape = std::move(compoundShape);
        compound = true;
    }
    // The native body is switched over before the next line releases the old shape, so it never
    // points at a destroyed one.
    native.setCollisionShape(shape.get());
    body.shape = std::move(shape);
    body.childShapes = std::move(childShapes);
    // A copy, because the body's collider list can change before the next rebuild, while this one
    // keeps matching the children of the shape in use.
    body.shapeColliders = colliders;
    body.compound = compound;
    const ColliderRecord* only = colliders.size() == 1 ? _parts->colliders.Find(colliders.front()) : nullptr;
    // Set for any single collider, even one wrapped in a compound: a lone collider with centre (0,
    // 1, 0) has both compound true and a sole collider.
    body.soleCollider = only != nullptr ? only->component : nullptr;
    body.soleColliderId = only != nullptr ? only->id : 0;

    const btTransform pose = detail::WorldPose(transform);
    native.setWorldTransform(pose);
    // Set along with the world transform so that Bullet does not interpolate from the pose the
    // body had before.
    native.setInterpolationWorldTransform(pose);
    body.syncedVersion = transform.Version();
    _parts->bodySync[detail::SlotOf(native)].syncedSubtreeVersion = transform.SubtreeVersion();
    // Comes before the add, since Bullet looks at the body's static and gravity flags while adding
    // it.
    ConfigureBody(body);
    _parts->world.addRigidBody(&native, detail::FilterGroupOf(native), -1);
}

} // namespace Engine
