// PhysicsWorld: transforms moved from code and forces go to Bullet before a step; the poses of moving
// bodies come back after it.
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/detail/poses.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>

namespace Engine {

namespace {
// How many bodies ahead the pose passes ask for the memory they will read: their loads are scattered
// (records, Bullet bodies, transforms), and a few in flight hide most of the wait.
constexpr std::size_t prefetchAhead = 4;
} // namespace

bool PhysicsWorld::PushTransforms(bool forStep) {
    bool moved = false;
    auto& bodies = _parts->bodies.Records();
    std::vector<detail::BodySync>& sync = _parts->bodySync;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (i + prefetchAhead < bodies.size()) {
            const detail::BodySync& ahead = sync[_parts->bodies.SlotAt(i + prefetchAhead)];
            ahead.transform->PrefetchVersions();
            if (!ahead.settled) {
                detail::PrefetchState(*ahead.native);
            }
        }
        const std::uint32_t slot = _parts->bodies.SlotAt(i);
        detail::BodySync& entry = sync[slot];
        const Transform& transform = *entry.transform;
        // Asleep, unwoken and unmoved (most of a settled pile): nothing to write and nothing to note.
        if (entry.settled && transform.SubtreeVersion() == entry.syncedSubtreeVersion) {
            continue;
        }
        entry.settled = false;
        detail::BodyRecord& body = bodies[i];
        btRigidBody& native = *body.native;
        if (native.getBroadphaseHandle() == nullptr) {
            continue;
        }
        // Nothing in the body's subtree moved since the last sync (the usual case, asleep or awake): its
        // pose and its shapes' poses stand, and nothing below it needs a look.
        if (transform.SubtreeVersion() != entry.syncedSubtreeVersion) {
            if (transform.Version() != body.syncedVersion) {
                const btTransform pose = detail::WorldPose(transform);
                native.setWorldTransform(pose);
                if (!body.kinematic) {
                    // A teleport: without the interpolation pose Bullet would see a huge velocity.
                    native.setInterpolationWorldTransform(pose);
                    native.activate(true);
                }
                body.syncedVersion = transform.Version();
                moved = true;
            }
            if (!body.offsetColliders.empty() && SyncOffsetColliders(body)) {
                moved = true;
            }
            entry.syncedSubtreeVersion = transform.SubtreeVersion();
        }
        if (forStep) {
            const bool active = native.isActive();
            std::uint8_t& awakeBeforeStep = _parts->bodyAwake[slot];
            if (awakeBeforeStep == 0 && !active && !body.hasPendingForce) {
                continue;
            }
            // Bullet stops a body that it puts to sleep, at the end of that step: a sleeping body's
            // velocity is zero, and reading it would only cost a cache line.
            body.velocityBeforeStep = active ? detail::ToGlm(native.getLinearVelocity()) : glm::vec3(0.0f);
            if (body.hasPendingForce) {
                if (!body.kinematic) {
                    native.activate(true);
                    native.applyCentralForce(detail::ToBullet(body.pendingForce));
                }
                body.pendingForce = glm::vec3(0.0f);
                body.hasPendingForce = false;
            }
            awakeBeforeStep = native.isActive() ? 1 : 0;
            if (awakeBeforeStep != 0) {
                body.previousAwakeStep = body.lastAwakeStep;
                body.lastAwakeStep = _stepCount + 1;
            }
        }
    }
    for (ColliderHandle handle : _parts->standalone) {
        detail::ColliderRecord& collider = *_parts->colliders.Find(handle);
        if (forStep) {
            std::uint8_t& awake = _parts->colliderAwake[handle.slot];
            awake = collider.object->isActive()
                        ? static_cast<std::uint8_t>(awake | detail::awakeBeforeStepBit | detail::everAwakeBit)
                        : static_cast<std::uint8_t>(awake & ~detail::awakeBeforeStepBit);
        }
        const Transform& transform = collider.component->GetObject().GetTransform();
        if (transform.Version() != collider.syncedVersion) {
            const btTransform pose = detail::ColliderPose(*collider.component);
            collider.object->setWorldTransform(pose);
            collider.object->setInterpolationWorldTransform(pose);
            _parts->world.updateSingleAabb(collider.object.get());
            collider.syncedVersion = transform.Version();
            moved = true;
        }
    }
    return moved;
}

bool PhysicsWorld::SyncOffsetColliders(detail::BodyRecord& body) {
    if (!body.compound) {
        return false;
    }
    auto& compound = static_cast<btCompoundShape&>(*body.shape);
    const Transform& bodyTransform = body.component->GetObject().GetTransform();
    bool changed = false;
    for (ColliderHandle handle : body.offsetColliders) {
        detail::ColliderRecord& collider = *_parts->colliders.Find(handle);
        const std::uint64_t version = collider.component->GetObject().GetTransform().Version();
        if (version == collider.syncedVersion) {
            continue;
        }
        collider.syncedVersion = version;
        const auto found = std::find(body.shapeColliders.begin(), body.shapeColliders.end(), handle);
        if (found == body.shapeColliders.end()) {
            continue;
        }
        const int index = static_cast<int>(found - body.shapeColliders.begin());
        const btTransform relative = detail::RelativePose(bodyTransform, *collider.component);
        if (!detail::NearlyEqual(relative, compound.getChildTransform(index))) {
            compound.updateChildTransform(index, relative, false);
            changed = true;
        }
    }
    if (changed) {
        compound.recalculateLocalAabb();
        _parts->world.updateSingleAabb(body.native.get());
        body.native->activate(true);
    }
    return changed;
}

void PhysicsWorld::PullTransforms() {
    auto& bodies = _parts->bodies.Records();
    std::vector<detail::BodySync>& sync = _parts->bodySync;
    const std::vector<std::uint8_t>& awakeBeforeStep = _parts->bodyAwake;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (i + prefetchAhead < bodies.size()) {
            detail::PrefetchState(*sync[_parts->bodies.SlotAt(i + prefetchAhead)].native);
        }
        const std::uint32_t slot = _parts->bodies.SlotAt(i);
        detail::BodySync& entry = sync[slot];
        const btRigidBody& native = *entry.native;
        // Asleep before the step and after it: it stood still, and the next sync may pass it by. A body
        // that fell asleep in this step still moved in it.
        if (awakeBeforeStep[slot] == 0 && !native.isActive()) {
            entry.settled = true;
            continue;
        }
        entry.settled = false;
        detail::BodyRecord& body = bodies[i];
        if (body.kinematic || native.getBroadphaseHandle() == nullptr) {
            continue;
        }
        const btTransform& pose = native.getWorldTransform();
        Transform& transform = *entry.transform;
        transform.SetWorldPose(detail::ToGlm(pose.getOrigin()), detail::ToGlm(pose.getRotation()));
        body.syncedVersion = transform.Version();
        // The shapes below moved with the body, their poses relative to it stand: the subtree counts as
        // synced. Should code move one of them later, its pose relative to the body is compared then.
        entry.syncedSubtreeVersion = transform.SubtreeVersion();
    }
}

} // namespace Engine
