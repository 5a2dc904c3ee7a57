#pragma once

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"

#include <cstddef>
#include <string>

namespace Engine {

class Scene;
class SceneObject;
class Transform;

// Defined by the physics subsystem (engine/physics/); declared here for the event hooks.
class Collider;
class RigidBody;
struct Collision;

/// Base of every behaviour or piece of data attached to a scene object.
///
/// Components are made by `SceneObject::Add<T>(...)` (or by loading and copying) and
/// belong to their object: they are destroyed with it or by `Scene::Destroy(component)`.
///
/// *Lifecycle.* In a live scene (never in a template) the engine calls, in this order:
/// 1. `OnCreate` once, when the component is added to an object in a scene, or when the tree that
///    holds it is instantiated or loaded into a scene (after every object and component of that
///    tree exists and has its values). Called whether or not the object is enabled.
/// 2. `OnEnable` every time the component starts running: it is enabled and its object is enabled
///    in the tree. Right after `OnCreate` when that already holds.
/// 3. `OnStart` once, before its first `OnTick` (in the first frame in which it is enabled).
/// 4. `OnTick` every frame while enabled, in creation order of the components.
/// 5. `OnAfterTick` every frame while enabled, after every `OnTick` and the tweens.
/// 6. `OnDisable` every time it stops running (component disabled, object or an ancestor
///    disabled, destroyed while running).
/// 7. `OnDestroy` once, when it is destroyed (after `OnDisable`), only if `OnCreate` was called.
/// Within one tree the calls go depth-first, parent before children, components in their order.
/// Components added during a frame's ticks get `OnStart` and `OnTick` from the next frame.
/// Physics events (`OnTriggerBegin`, `OnCollisionBegin`) arrive in the physics phase of the frame,
/// on the main thread, to enabled components only.
///
/// @warning A component's destructor runs at the end of the frame it was destroyed in (or with its
/// template); it must not call into the scene. Put clean-up that needs the scene in `OnDestroy`.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    /// The object this component belongs to.
    SceneObject& GetObject() const { return *_object; }
    /// The object's transform.
    Transform& GetTransform() const;
    /// The scene the object lives in, or nullptr while it is part of a template.
    Scene* GetScene() const;
    /// The object's name.
    const std::string& Name() const;

    /// The component's own enabled flag (authored as "enabled"; default true).
    bool Enabled() const { return _enabled; }
    /// Changes the flag; `OnEnable`/`OnDisable` follow when that changes whether it is running.
    void SetEnabled(bool enabled);
    /// True when enabled and the object is enabled in the tree (and not destroyed).
    bool IsRunning() const;

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    /// The scene calls a component's `OnTick` (and `OnAfterTick`) only while the component overrides
    /// it: these empty ones tell the scene at their first call, and it stops calling them.
    virtual void OnTick();
    virtual void OnAfterTick();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// A collider entered a trigger collider of this component's object (or of a body it carries).
    /// @param other the entering collider.
    virtual void OnTriggerBegin(Collider& other) { (void)other; }
    /// A collider of this object (or of the body it carries) began touching another collider.
    virtual void OnCollisionBegin(const Collision& collision) { (void)collision; }

    /// Hook for authoring tools: the component was reset to its authored defaults.
    virtual void OnReset() {}

private:
    friend class Scene;
    friend class SceneObject;
    friend class ComponentEvents;

    SceneObject* _object = nullptr;
    // Places in the scene's lists of components that take ticks and after-ticks.
    std::size_t _tickIndex = static_cast<std::size_t>(-1);
    std::size_t _afterTickIndex = static_cast<std::size_t>(-1);
    bool _takesTick = true;
    bool _takesAfterTick = true;
    bool _registered = false;
    bool _enabled = true;
    bool _created = false;
    bool _enabledCalled = false;
    bool _started = false;
};

/// The only door through which subsystems (physics, authoring tools) deliver events to
/// components. Each call checks that the component is alive and running, so callers cannot
/// deliver to a destroyed or disabled one.
class ComponentEvents {
public:
    static void TriggerEnter(Component& component, Collider& other);
    static void CollisionBegin(Component& component, const Collision& collision);
    static void Reset(Component& component);
};

} // namespace Engine
