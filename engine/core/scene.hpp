#pragma once

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/detail/tick_list.hpp"
#include "engine/core/frame_clock.hpp"
#include "engine/core/input.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/scene_system.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace Engine {

class Template;

/// A live world: root objects, the components' lifecycle, the frame clock, the input snapshot
/// and the systems (physics, tweens).
///
/// *One frame* (`Tick`): input snapshot -> clock (scaled and real delta, frame number) ->
/// systems' `OnPhysicsPhase` -> `OnStart` of every enabled component that has not started, then
/// `OnTick` of every enabled component, both in creation order -> systems' `OnAfterUpdate` ->
/// `OnAfterTick` in creation order -> systems' `OnFrameEnd` -> destroyed objects freed.
///
/// *Determinism.* Everything is iterated in creation or hierarchy order, never by address.
///
/// *Safety.* Callbacks may create, instantiate, destroy, enable, disable and reparent freely: every
/// pass works on a snapshot and checks each component is still alive and enabled before calling it.
/// Objects created during the tick pass tick from the next frame.
///
/// Everything here is main-thread only.
class Scene {
public:
    Scene();
    /// Destroys every object (with `OnDisable`/`OnDestroy` calls), then the systems in reverse order.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new empty object named `name` under `parent` (nullptr: a root), appended after the
    /// existing children, at the parent's origin.
    /// @pre parent is alive and in this scene (checked).
    Ref<SceneObject> CreateObject(std::string name, SceneObject* parent = nullptr);

    /// Copies `original` (an object of a template or of this scene) and its whole subtree under
    /// `parent`: names, flags, layers, components and their stored values. The original's own
    /// local position, rotation and scale become the copy's local values under `parent`. Every
    /// Ref inside the copied values that points into the original subtree is remapped to the
    /// corresponding copy; Refs to anything outside stay as they are. Then the lifecycle runs for
    /// the copy (`OnCreate` for all its components depth-first, then `OnEnable` where it applies).
    /// Cost: linear in the size of the subtree.
    /// @pre every component of the subtree has a type description (checked).
    Ref<SceneObject> Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    /// As above, then the copy's world position and rotation are set (its scale stays local).
    Ref<SceneObject> Instantiate(const SceneObject& original, SceneObject* parent,
                                 const glm::vec3& worldPosition, const glm::quat& worldRotation);
    /// Copies the template's root object (see above).
    Ref<SceneObject> Instantiate(const Template& original, SceneObject* parent = nullptr);

    /// Copies the object that carries `original` and returns the copy's counterpart of `original`.
    template <class T>
    requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const T& original,
                                                                SceneObject* parent = nullptr) {
        return RefCast<T>(CounterpartAfterCopy(original, Instantiate(original.GetObject(), parent)));
    }
    template <class T>
    requires std::is_base_of_v<Component, T> Ref<T> Instantiate(const T& original, SceneObject* parent,
                                                                const glm::vec3& worldPosition,
                                                                const glm::quat& worldRotation) {
        return RefCast<T>(CounterpartAfterCopy(
            original, Instantiate(original.GetObject(), parent, worldPosition, worldRotation)));
    }

    /// Destroys `object` and its subtree: from now on every Ref to them tests absent. Enabled
    /// components get `OnDisable`, then every created component gets `OnDestroy` (depth-first),
    /// systems are notified, and the objects leave their parent at once; the memory is freed at
    /// the end of the frame. Destroying something already destroyed does nothing.
    /// @pre the object is in this scene (checked).
    void Destroy(SceneObject& object);
    /// Destroys one component (its object stays).
    void Destroy(Component& component);
    /// Destroys the target of `ref`; does nothing when it is absent.
    template <class T>
    void Destroy(const Ref<T>& ref) {
        if (T* target = ref.Get()) {
            Destroy(*target);
        }
    }

    /// The first object named exactly `name`, depth-first over the roots in order, or an empty
    /// Ref. Without `includeDisabled` only objects enabled in the tree count.
    Ref<SceneObject> FindObject(std::string_view name, bool includeDisabled = false) const;
    /// The object at a path of names from a root, "HUD/Restart", or an empty Ref.
    Ref<SceneObject> FindPath(std::string_view path) const;

    /// Every `T` in the scene, depth-first over the roots (see `SceneObject::FindAllBelow`).
    template <class T>
    std::vector<Ref<T>> FindComponents(bool includeDisabled = false) const {
        std::vector<Ref<T>> result;
        for (const auto& root : _roots) {
            auto part = root->FindAllBelow<T>(includeDisabled);
            result.insert(result.end(), part.begin(), part.end());
        }
        return result;
    }

    /// The roots, in order.
    std::vector<Ref<SceneObject>> Roots() const;
    std::size_t RootCount() const { return _roots.size(); }

    /// Runs one frame (see the class comment). @param realDelta seconds of real time, >= 0.
    void Tick(float realDelta);

    FrameClock& Clock() { return _clock; }
    const FrameClock& Clock() const { return _clock; }
    Input& GetInput() { return _input; }
    const Input& GetInput() const { return _input; }

    /// Adds a system built from `args`; systems are called in the order they were added.
    /// @pre no system of the same type is there yet (checked).
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        static_assert(std::is_base_of_v<SceneSystem, T>,
                      "AddSystem<T> needs T derived from Engine::SceneSystem");
        BW_ASSERT(GetSystem<T>() == nullptr, "a system of this type was already added to the scene");
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *system;
        AddSystemInstance(std::move(system), typeid(T));
        return result;
    }
    /// The system of exactly type `T`, or nullptr.
    template <class T>
    T* GetSystem() const {
        for (const auto& entry : _systems) {
            if (entry.type == typeid(T)) {
                return static_cast<T*>(entry.system.get());
            }
        }
        return nullptr;
    }

    /// Moves the roots of `source` (a template that nothing else references as a template, e.g. a
    /// loaded scene file) into this scene as new roots and runs their lifecycle. Refs to the moved
    /// objects stay valid. Used by the asset store to load scene files.
    void Adopt(Template& source);

    /// Components alive in the scene, for diagnostics and tests.
    std::size_t ComponentCount() const;

    /// Increases whenever a component enters or leaves the scene, an object moves under another parent,
    /// or an enabled flag is set: a search over the tree (`FindAllBelow`) gives the same answer while it
    /// holds, so its result can be kept.
    std::uint64_t StructureVersion() const { return _structureVersion; }

    /// Increases whenever a search over the tree (`FindAllBelow`) may find something it did not find
    /// before: a component enters the scene or starts running, an object is enabled, or an object
    /// moves under another parent. Removals (destruction, disabling) leave it as it is, so a kept
    /// search result holds while it holds and every `Ref` in it is still alive and enabled in the tree.
    std::uint64_t ArrivalVersion() const { return _arrivalVersion; }

private:
    friend class SceneObject;
    friend class Component;

    struct SystemEntry {
        std::unique_ptr<SceneSystem> system;
        std::type_index type;
    };

    struct Copier;
    void AddSystemInstance(std::unique_ptr<SceneSystem> system, std::type_index type);
    Ref<SceneObject> InstantiateImpl(const SceneObject& original, SceneObject* parent,
                                     const glm::vec3* worldPosition, const glm::quat* worldRotation);
    Ref<Component> CounterpartAfterCopy(const Component& original, const Ref<SceneObject>& copyRoot) const;

    // Hierarchy and lifecycle, implemented in scene.cpp.
    void AttachRoot(std::unique_ptr<SceneObject> root);
    std::unique_ptr<SceneObject> DetachFromParent(SceneObject& object);
    void RegisterTree(SceneObject& root);
    void RegisterComponent(Component& component);
    void RunCreateAndEnable(const std::vector<Ref<Component>>& components);
    void RefreshEnabled(SceneObject& root);
    void RefreshComponent(Component& component);
    void Unregister(Component& component);
    static bool IsLive(const Component& component);
    // Tells the tick lists whether `component` now takes its calls (started and live).
    void MarkReady(const Component& component);
    void NotifyParentChanged(SceneObject& object);
    // The frame's parts, implemented in scene_frame.cpp.
    void RunStarts();
    void RunTicks();
    void RunAfterTicks();
    // One tick pass: `call` on each started, live entry of `list`, in order; an entry that no longer
    // `takes` the call leaves the list (its place held in `index`).
    void RunPass(detail::TickList& list, void (Component::*call)(), bool Component::*takes,
                 std::size_t Component::*index);
    void FreeDestroyed();

    std::vector<std::unique_ptr<SceneObject>> _roots;
    // The components that may take ticks and after-ticks, creation order; compacted at frame end.
    detail::TickList _tickers;
    detail::TickList _afterTickers;
    std::size_t _componentCount = 0;
    std::uint64_t _structureVersion = 0;
    std::uint64_t _arrivalVersion = 0;
    // The arrival version at the start of the last pass over `_unstarted` (none yet: all ones).
    std::uint64_t _startsPassedAt = ~std::uint64_t{0};
    std::vector<Ref<Component>> _unstarted; // registered and not started yet, creation order
    std::vector<std::unique_ptr<SceneObject>> _freedObjects;
    std::vector<std::unique_ptr<Component>> _freedComponents;
    std::vector<SystemEntry> _systems;
    FrameClock _clock;
    Input _input;
    bool _tearingDown = false;
    bool _ticking = false;
};

} // namespace Engine
