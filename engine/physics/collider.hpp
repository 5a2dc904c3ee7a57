#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/physics_handle.hpp"

#include <glm/vec3.hpp>
#include <memory>

class btCollisionShape;

namespace Engine {

class PhysicsWorld;
class RigidBody;

/// Base of the collider components: a shape on a scene object that bodies bump into, or a trigger
/// volume that only reports what enters it.
///
/// *Which body.* A collider belongs to the nearest `RigidBody` at or above its object that is
/// running; the body's shape is made of all its solid colliders (offset by their transforms
/// relative to the body). A collider with no body above it is scenery: it never moves by itself but
/// follows its transform when code moves it.
///
/// *Triggers.* A trigger collider never pushes anything; it gets its own collision object that follows
/// its transform (and so its body, if it has one) and reports bodies entering it with
/// `Component::OnTriggerBegin`. Triggers meet bodies only (a trigger that belongs to a body also meets
/// scenery), never other triggers.
///
/// *In the world.* The collider takes part while it is running (`Component::IsRunning`): disabling
/// it (`SetEnabled(false)`) takes it out at once and rebuilds its body's shape; enabling it puts it
/// back. The shape is built from the members and the object's world scale when the collider enters
/// the world or a member changes: changing the object's scale later needs a disable and enable.
///
/// *Layers.* The collider's layer is its object's layer, read when it is tested; ray casts test it
/// per collider, also inside a body made of several colliders. Layers do not filter contacts.
///
/// The Bullet shape and collision object belong to the scene's `PhysicsWorld`; the collider holds its
/// authored values and its entry in the world.
///
/// Main thread only, like the scene.
class Collider : public Component {
public:
    ~Collider() override;

    /// Trigger (reports entering bodies, pushes nothing) or solid (authored as "isTrigger").
    bool IsTrigger() const { return _isTrigger; }
    /// Takes effect at once: a collider in the world leaves and re-enters it. Cost: a shape rebuild.
    void SetTrigger(bool isTrigger);

    /// Centre of the shape in the object's local space (scaled with the object), authored as
    /// "center". Default (0, 0, 0).
    const glm::vec3& Center() const { return _center; }
    void SetCenter(const glm::vec3& center);

    /// The body this collider belongs to, or an empty Ref for scenery and colliders outside the world.
    /// Bodies and colliders enabled, disabled or moved in the hierarchy since the last step are sorted
    /// out first (cost: nothing when nothing changed).
    Ref<RigidBody> AttachedBody() const;

    /// True while the collider takes part in the simulation.
    bool IsInWorld() const { return _world != nullptr; }
    /// The collider's entry in its world's tables; unset while outside the world.
    ColliderHandle Entry() const { return _entry; }

    /// A new Bullet shape for this collider's members, with the object's world scale `scale`
    /// (componentwise absolute values) applied. The world calls it when the collider enters and when it
    /// changes.
    virtual std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const = 0;

    /// True when the shape can be part of a body made of several shapes and move with a dynamic body
    /// (every convex shape). A concave mesh gets a collision object of its own instead.
    virtual bool IsConvex() const { return true; }

protected:
    Collider();

    void OnEnable() override;
    void OnDisable() override;

    /// Subclasses call this after a member that shapes the collider changed.
    void ShapeChanged();

private:
    PhysicsWorld* _world = nullptr;
    ColliderHandle _entry;
    glm::vec3 _center{0.0f};
    bool _isTrigger = false;
};

} // namespace Engine
