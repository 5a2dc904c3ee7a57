#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_handle.hpp"

#include <glm/vec3.hpp>
#include <vector>

namespace Engine {

class Collider;
class PhysicsWorld;

/// Makes its scene object a physical body: moved by the simulation (dynamic) or by its transform
/// only (kinematic). Its shape is made of the solid colliders at or below its object that have no
/// nearer body (see `Collider`).
///
/// *Transforms.* Before each physics step a transform moved from code since the last step is pushed
/// to the body: a dynamic body is teleported there (keeping its velocity), a kinematic body is moved
/// there and gets the velocity of that motion. After the step the pose of every awake dynamic body is
/// written to its transform (world position and rotation; the scale stays).
///
/// *Values while outside the world.* Mass, flags, velocities and forces set on a body that is not in
/// the world yet (disabled, on a disabled object, or in a template) are kept and used when it enters; a
/// body that leaves keeps the velocities it had.
///
/// The simulation's state of the body (its Bullet body, shape, contacts) belongs to the scene's
/// `PhysicsWorld`; the body holds its authored values and its entry in the world.
///
/// Main thread only, like the scene.
class RigidBody final : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    /// Mass in kilograms, > 0 (authored as "mass"; default 1). A kinematic body ignores it.
    float Mass() const { return _mass; }
    /// @pre mass > 0 and finite (checked).
    void SetMass(float mass);

    /// Kinematic: moved only by its transform, pushes dynamic bodies, ignores forces and gravity
    /// (authored as "kinematic"; default false). Switching takes the body out of the world and puts
    /// it back (cost: about one removal and one addition); a body switched to dynamic wakes up and
    /// starts from its current velocity, one switched to kinematic stops where it is.
    bool Kinematic() const { return _kinematic; }
    void SetKinematic(bool kinematic);

    /// Whether the world's gravity acts on the body (authored as "gravity"; default true).
    bool HasGravity() const { return _gravity; }
    void SetGravity(bool gravity);

    /// Linear and angular velocity damping, 0..1 per second (authored as "linearDamping" (default 0)
    /// and "angularDamping" (default 0.05)).
    float LinearDamping() const { return _linearDamping; }
    float AngularDamping() const { return _angularDamping; }
    /// @pre 0 <= damping <= 1 (checked).
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);

    /// Linear velocity, metres per second, world space. For a kinematic body: the velocity of its last
    /// motion.
    glm::vec3 Velocity() const;
    /// Sets the linear velocity of a dynamic body and wakes it. A kinematic body ignores it (its
    /// velocity is that of its motion); a body outside the world starts with it when it enters.
    void SetVelocity(const glm::vec3& velocity);

    /// Angular velocity, radians per second about each world axis.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);

    /// Adds a force in newtons, world space, acting at the centre of mass during the next physics
    /// step only (its effect depends on the mass: a change of velocity of force / mass * 0.02 s).
    /// Forces added before one step add up. Wakes the body. A kinematic body ignores forces.
    void AddForce(const glm::vec3& force);

    /// True when the simulation has put this dynamic body to sleep (it stopped moving). Kinematic
    /// bodies never sleep; a body outside the world does not sleep either. A body resting on a
    /// kinematic body stays awake: the kinematic body keeps waking what touches it.
    bool IsSleeping() const;
    /// True when nothing moves the body by itself: asleep with no force pending, kinematic (it only
    /// follows its transform), or outside the world. The game's "is everything at rest" test.
    bool IsAtRest() const;
    /// Wakes a sleeping body (it sleeps again once it has been still for a while).
    void WakeUp();

    /// True while the body takes part in the simulation.
    bool IsInWorld() const { return _world != nullptr; }
    /// The body's entry in its world's tables; unset while outside the world.
    BodyHandle Entry() const { return _entry; }

    /// The solid colliders that make up the shape, in the order of their creation.
    std::vector<Ref<Collider>> Colliders() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void LeaveWorld();

    PhysicsWorld* _world = nullptr;
    BodyHandle _entry;
    // Outside the world: the velocities it starts with and the force it gets in its first step.
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
    glm::vec3 _pendingForce{0.0f};
    float _mass = 1.0f;
    float _linearDamping = 0.0f;
    float _angularDamping = 0.05f;
    bool _kinematic = false;
    bool _gravity = true;
    bool _hasPendingForce = false;
};

} // namespace Engine
