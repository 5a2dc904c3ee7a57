#pragma once
// PhysicsWorld: the scene's simulation over Bullet.
//
// Sections of physics_world.cpp: stepping; transforms in and out; contact events; ray casts;
// bodies and colliders entering and leaving (shape building, owner resolution, waking neighbours).
#include "engine/core/ref.hpp"
#include "engine/core/scene_system.hpp"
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

namespace Engine {

class Collider;
class RigidBody;
class Scene;

namespace detail {
struct PhysicsWorldParts;
}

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
/// *Determinism.* Bodies are kept and visited in the order they entered the world (parents before
/// children), colliders likewise, contact pairs in the order of the colliders' creation; no container is
/// ordered by address. The same scene built the same way and stepped the same way gives the same poses on the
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

    /// Number of bodies in the Bullet world.
    std::size_t BodyCount() const { return _bodies.size(); }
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

private:
    friend class RigidBody;
    friend class Collider;

    // Entering and leaving, called by the components.
    void AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void BodyChanged(RigidBody& body);
    void ColliderChanged(Collider& collider);
    void SetBodyKinematic(RigidBody& body, bool kinematic);

    // Sorting out what changed since the last step or query.
    void Flush();
    void MarkPending(Collider& collider);
    void MarkShapeDirty(RigidBody& body);
    RigidBody* FindOwner(const Collider& collider);
    void ResolveCollider(Collider& collider);
    void AttachStandalone(Collider& collider, RigidBody* body);
    void DetachCollider(Collider& collider);
    void RebuildBody(RigidBody& body);
    void ConfigureBody(RigidBody& body);
    void RemoveFromBullet(btCollisionObject& object);
    void WakeTouching(const btCollisionObject& object);
    static Collider* ColliderOf(const btCollisionObject& object, int childIndex);
    // The one collider `object` stands for (nullptr for a body without colliders); sets `several` and
    // returns nullptr for a body of several colliders, whose contact points name their child.
    static Collider* SoleColliderOf(const btCollisionObject& object, bool& several);

    // The step's parts.
    bool PushTransforms(bool forStep);
    bool SyncOffsetColliders(RigidBody& body);
    void PullTransforms();
    void CollectContacts();
    void DeliverContacts();

    std::unique_ptr<detail::PhysicsWorldParts> _parts;
    std::vector<std::pair<ImpactListenerId, ImpactListener>> _impactListeners;
    ImpactListenerId _nextImpactListener = 1;
    std::vector<RigidBody*> _bodies;
    std::vector<Collider*> _standalone;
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
