#pragma once
// PhysicsWorld: the scene's simulation over Bullet.
//
// One concept per source file: physics_world.cpp (the world's settings and the bodies' live state),
// physics_world_stepping.cpp (the physics phase and one step), physics_world_pose_sync.cpp (transforms
// in and out), physics_world_contacts.cpp (contact events), physics_world_queries.cpp (ray casts),
// physics_world_membership.cpp (bodies and colliders entering and leaving, waking neighbours),
// physics_world_attachment.cpp (each collider's body, and shape building).
#include "engine/core/ref.hpp"
#include "engine/core/scene_system.hpp"
#include "engine/physics/physics_handle.hpp"
#include "engine/physics/raycast_hit.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class btCollisionObject;
class btDiscreteDynamicsWorld;
class btPersistentManifold;

namespace Engine {

class Collider;
class RigidBody;
class Scene;

namespace detail {
struct BodyRecord;
struct PhysicsWorldParts;
} // namespace detail

/// The simulation of one scene: fixed steps over a Bullet world, transform sync, contact events and
/// ray casts. Add it to the scene before anything physical is created
/// (`scene.AddSystem<PhysicsWorld>()`); `PhysicsWorld::Of(scene)` adds one when it is missing.
///
/// *The physics phase* (`OnPhysicsPhase`, once per frame): while automatic simulation is on, the
/// frame's scaled delta goes into an accumulator and one `Step()` runs for every whole 0.02 s in it
/// (at most `maxStepsPerFrame`; time beyond that is dropped so a slow frame cannot snowball).
///
/// *One step* (`Step()`): bodies and colliders enabled, disabled or moved in the hierarchy since the
/// last step are sorted out -> transforms moved from code and kinematic poses are pushed to Bullet,
/// forces are applied -> one Bullet step of 0.02 s -> poses of awake dynamic bodies are written to their
/// transforms -> contact events are delivered.
///
/// *Contact events.* After each step the contact manifolds are compared with the previous step's,
/// per pair of colliders (also inside bodies made of several colliders); a pair that touches now and
/// did not before raises one event, a pair that parts and touches again raises another. Events go
/// out in the order of the colliders' creation, after the whole step, on the main thread:
/// - a pair with a trigger raises trigger-enter: every enabled component of the trigger's object gets
///   `OnTriggerBegin(entering collider)`, and so does every component of the trigger's body's object
///   when that is another object; the entering side gets `OnTriggerBegin(trigger)` the same way
///   (its collider's object, then its body's object if different);
/// - a pair of solid colliders raises collision-begin: on each side (lower creation id first), the
///   components of the collider's object and then, if different, of its body's object get
///   `OnCollisionBegin` with a `Collision` describing the other side.
/// A receiver may destroy, disable or create anything; events whose colliders have gone by then are
/// skipped.
///
/// *Removal.* A collider or body that is disabled or destroyed leaves the Bullet world at once (it is
/// never inside a Bullet call when user code runs), and every body that was touching it is woken so
/// that what rested on it falls.
///
/// *Which pairs meet.* Solid pairs with at least one dynamic body; a trigger and a body (a trigger
/// carried by a body also meets scenery). Never two triggers, never a body and its own triggers or
/// meshes, never scenery with scenery or kinematic bodies. Layers do not filter contacts.
///
/// *Ownership.* The world owns everything Bullet-side: for each body and collider a record in one of
/// its tables, reached through a `BodyHandle` or `ColliderHandle` (a slot and a generation, so a handle
/// kept past its record's removal is caught as stale and never dereferenced). Removal moves the last
/// record into the freed place, so entering and leaving cost O(1) in the number of bodies, plus what
/// Bullet's own broadphase charges. The components keep their authored values and their handle only.
///
/// *Determinism.* Records are kept in the order they entered the world, changed only by removals (the
/// last moves into the gap) and by sorting parents before children; pending changes and contact pairs are
/// visited in the order they arose and in the order of the colliders' creation; no container is ordered
/// by address. The same scene built the same way and stepped the same way gives the same poses on the
/// same build.
///
/// Main thread only.
class PhysicsWorld final : public SceneSystem {
public:
    /// Two solid colliders that began touching, told once per pair (for what every contact does
    /// alike, such as the knock it makes).
    struct Impact {
        /// A contact point, world space.
        glm::vec3 point{0.0f};
        /// How fast the two sides met: the length of their relative velocity before the step, m/s.
        float speed = 0.0f;
    };
    using ImpactListener = std::function<void(const Impact&)>;
    using ImpactListenerId = std::uint64_t;

    /// Length of one physics step, seconds.
    static constexpr float fixedTimeStep = 0.02f;
    /// Most steps one frame may run; the rest of a long frame's time is dropped.
    static constexpr int maxStepsPerFrame = 8;
    /// A layer mask with every layer.
    static constexpr std::uint32_t allLayers = 0xFFFFFFFFu;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The scene's physics world, added to the scene when it has none.
    static PhysicsWorld& Of(Scene& scene);

    /// Whether the physics phase steps the world (default true). Off freezes every body where it is
    /// (velocities are kept); switching it on again resumes from there, without catching up on the
    /// time that passed.
    bool AutoSimulation() const { return _autoSimulation; }
    void SetAutoSimulation(bool on);

    /// Gravity, metres per second squared (default (0, -9.81, 0)).
    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    /// Runs one fixed step of 0.02 s now, whether or not automatic simulation is on, with the whole
    /// sequence described in the class comment. May be called from an event handler: the events of
    /// the inner step are delivered before the outer step's remaining ones.
    /// Cost: Bullet's step plus O(bodies + contact manifolds).
    void Step();

    /// The nearest collider along a ray.
    /// @param origin start of the ray, world space.
    /// @param direction its direction; need not be unit length. A zero direction hits nothing.
    /// @param maxLength how far the ray reaches, world units; nothing farther is hit (<= 0 hits nothing).
    /// @param layerMask bit n set: colliders on layer n can be hit. Tested per collider.
    /// @param hitTriggers whether trigger colliders can be hit (default yes).
    /// Transforms moved from code since the last step are taken into account. Cost: a broadphase walk
    /// along the ray, plus O(bodies) when something was moved from code.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxLength,
                                      std::uint32_t layerMask = allLayers, bool hitTriggers = true);

    /// Adds a listener told of every collision-begin after the components of both sides heard of
    /// it; keep the id to stop listening before what the listener uses goes away.
    ImpactListenerId ListenToImpacts(ImpactListener listener);
    /// An unknown id does nothing.
    void StopListeningToImpacts(ImpactListenerId id);

    /// Number of bodies in the world.
    std::size_t BodyCount() const;
    /// Number of collision objects in the Bullet world: bodies plus colliders with objects of their own.
    std::size_t CollisionObjectCount() const;
    /// Number of steps run so far.
    std::uint64_t StepCount() const { return _stepCount; }

    /// Wall-clock seconds spent inside Bullet's `stepSimulation` in the last physics phase (summed over
    /// its steps; 0 when it ran none), or in the last `Step()` called outside a physics phase. Everything
    /// else a step does (transforms in and out, contact events and their receivers) is not counted, so
    /// this is the part of a frame that belongs to Bullet. For profiling and benchmarks.
    double LastStepSeconds() const { return _lastStepSeconds; }

    /// The Bullet world, for diagnostics and tools. Adding or removing objects behind the world's
    /// back is not supported.
    btDiscreteDynamicsWorld& BulletWorld();

    void OnPhysicsPhase() override;
    void OnFrameEnd() override;
    void OnParentChanged(SceneObject& object) override;

    // The doors the physics components use. Each takes the handle the component got when it entered;
    // a stale or unset handle is detected and the call does nothing (queries answer as for a body
    // outside the world).

    /// A running body enters the world (its values are read from it now and at every change).
    BodyHandle AddBody(RigidBody& body);
    /// The body leaves the world at once; every body that touched it is woken.
    void RemoveBody(BodyHandle body);
    /// The body's mass, gravity flag or damping changed.
    void BodyChanged(BodyHandle body);
    /// The body's kinematic flag changed: it leaves Bullet and comes back (see `RigidBody::SetKinematic`).
    void BodyKinematicChanged(BodyHandle body);
    glm::vec3 BodyVelocity(BodyHandle body) const;
    void SetBodyVelocity(BodyHandle body, const glm::vec3& velocity);
    glm::vec3 BodyAngularVelocity(BodyHandle body) const;
    void SetBodyAngularVelocity(BodyHandle body, const glm::vec3& velocity);
    /// Adds to the force applied in the next step (a kinematic body ignores it).
    void AddBodyForce(BodyHandle body, const glm::vec3& force);
    bool BodyHasPendingForce(BodyHandle body) const;
    bool IsBodySleeping(BodyHandle body) const;
    void WakeBody(BodyHandle body);
    /// The solid colliders of the body's shape, creation order (pending changes sorted out first).
    std::vector<Ref<Collider>> BodyColliders(BodyHandle body);

    /// A running collider enters the world; it is placed (body or scenery) at the next step or query.
    ColliderHandle AddCollider(Collider& collider);
    /// The collider leaves the world at once, and its body's shape is rebuilt.
    void RemoveCollider(ColliderHandle collider);
    /// A value that shapes the collider changed: its shape is built again.
    void ColliderChanged(ColliderHandle collider);
    /// The body the collider belongs to (pending changes sorted out first), or an empty Ref.
    Ref<RigidBody> AttachedBody(ColliderHandle collider);

    /// True while the handle refers to a body or collider in this world.
    bool Contains(BodyHandle body) const;
    bool Contains(ColliderHandle collider) const;

private:
    // Sorting out what changed since the last step or query (membership).
    void Flush();
    void FlushReparented();
    void MarkPending(ColliderHandle collider);
    void MarkShapeDirty(BodyHandle body);
    RigidBody* FindOwner(const Collider& collider);
    void ResolveCollider(ColliderHandle collider);
    void AttachStandalone(ColliderHandle collider, BodyHandle body);
    void DetachCollider(ColliderHandle collider);
    void RebuildBody(BodyHandle body);
    void ConfigureBody(detail::BodyRecord& body);
    void RemoveFromBullet(btCollisionObject& object);
    void WakeTouching(const btCollisionObject& object);

    // The step's parts (pose sync and contacts).
    bool PushTransforms(bool forStep);
    bool SyncOffsetColliders(detail::BodyRecord& body);
    void PullTransforms();
    void CollectContacts();
    void DeliverContacts();
    // Before a manifold of sleeping objects goes (one of them leaves Bullet): its touching pairs count as
    // seen in the last step, as they would have been had the contact pass looked at them.
    void KeepSleepingPairs(const btPersistentManifold& manifold);

    std::unique_ptr<detail::PhysicsWorldParts> _parts;
    std::vector<std::pair<ImpactListenerId, ImpactListener>> _impactListeners;
    ImpactListenerId _nextImpactListener = 1;
    std::vector<Ref<Collider>> _pendingColliders;
    // The owner found for each object while pending colliders resolve: the colliders of one object
    // share it, so an object with thousands of them resolves in linear time.
    std::unordered_map<const SceneObject*, RigidBody*> _ownerOfObject;
    std::vector<Ref<RigidBody>> _pendingBodies;
    std::vector<Ref<SceneObject>> _reparented;
    double _accumulator = 0.0;
    double _lastStepSeconds = 0.0;
    std::uint64_t _stepCount = 0;
    bool _autoSimulation = true;
    bool _inBulletCall = false;
    bool _inPhysicsPhase = false;
    bool _flushing = false;
    bool _bodyOrderDirty = false;
};

} // namespace Engine
