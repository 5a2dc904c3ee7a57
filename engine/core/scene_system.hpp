#pragma once

namespace Engine {

class Component;
class Scene;
class SceneObject;

/// A subsystem that takes part in every frame of one scene (physics, tweening, ...).
///
/// Systems are added with `Scene::AddSystem<T>(...)` and called in the order they were added.
/// Frame order (see `Scene::Tick`): input -> clock -> `OnPhysicsPhase` -> the components' `OnStart`
/// and `OnTick` -> `OnAfterUpdate` -> the components' `OnAfterTick` -> `OnFrameEnd` -> destroyed
/// objects freed.
///
/// The notifications arrive while the scene changes, also from inside other callbacks: a system
/// should queue work rather than re-enter the scene from them.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;

    /// The scene this system was added to.
    Scene& GetScene() const { return *_scene; }

    /// After the clock advanced, before any component's `OnTick` (physics steps here).
    virtual void OnPhysicsPhase() {}
    /// After every component's `OnTick`, before their `OnAfterTick` (tweens run here).
    virtual void OnAfterUpdate() {}
    /// After every `OnAfterTick`, before destroyed objects are freed: the last moment their memory
    /// can be read.
    virtual void OnFrameEnd() {}

    /// A component was destroyed: it already tests absent, its memory stays until the end of the
    /// frame. Also called for every component of a destroyed object, before `OnObjectDestroyed`.
    virtual void OnComponentDestroyed(Component& component) { (void)component; }
    /// An object was destroyed (once per object of the destroyed subtree, parents first).
    virtual void OnObjectDestroyed(SceneObject& object) { (void)object; }
    /// An object was moved under another parent (its world pose may have been kept or not).
    virtual void OnParentChanged(SceneObject& object) { (void)object; }

private:
    friend class Scene;
    Scene* _scene = nullptr;
};

} // namespace Engine
