#pragma once

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/detail/component_cast.hpp"
#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Scene;
class Template;

/// A node of a scene or of a template: a name, an enabled flag, a layer, a transform, a parent,
/// children in order and components in order.
///
/// Objects are made by `Scene::CreateObject`, `Scene::Instantiate`, `SceneObject::CreateChild`,
/// the asset loader or a `Template`; they are owned by their parent (roots by their scene or
/// template) and never copied. Keep Refs to them, not pointers.
///
/// *Enabled.* An object is enabled in the tree when its own flag and those of all its ancestors are
/// set. An object that is disabled, or under one, takes no part in the frame: only components of
/// objects enabled in the tree get enable, tick and physics events.
class SceneObject final : public Object {
public:
    /// A detached object that belongs to nothing yet. Internal: use the factories named above.
    explicit SceneObject(std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    /// The object's own flag (authored as "active"; default true).
    bool IsEnabledSelf() const { return _enabledSelf; }
    /// True when this object and every ancestor are enabled (and the object is not destroyed).
    bool IsEnabledInTree() const;
    /// Changes the own flag; components that start or stop running get `OnEnable`/`OnDisable`,
    /// depth-first.
    void SetEnabled(bool enabled);

    /// Collision and ray-cast layer, 0..31 (authored as "layer"; default 0).
    int Layer() const { return _layer; }
    /// @pre 0 <= layer <= 31 (checked).
    void SetLayer(int layer);

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    /// The parent, or nullptr for a root. Do not keep the pointer: keep a Ref.
    SceneObject* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    /// @pre index < ChildCount() (checked).
    SceneObject& Child(std::size_t index) const;
    /// The children in order, as Refs.
    std::vector<Ref<SceneObject>> Children() const;
    /// The first direct child with this name, or an empty Ref.
    Ref<SceneObject> FindChild(std::string_view name) const;
    /// Position among the parent's children (or the roots).
    std::size_t SiblingIndex() const;
    /// True when `other` is this object or one of its ancestors.
    bool IsSelfOrDescendantOf(const SceneObject& other) const;

    /// Moves this object under `parent` (nullptr: make it a root), appended after the existing
    /// children. With `keepWorld` the world position, rotation and scale stay as they are (the
    /// scale exactly only when it can be expressed under the new parent, as with axis-aligned
    /// scales); without it the local values stay. Components that start or stop running get their
    /// enable or disable calls. Setting the current parent again changes nothing.
    /// @pre parent is in the same scene or template, is not this object or a descendant (checked).
    void SetParent(SceneObject* parent, bool keepWorld = true);

    /// The scene this object lives in, or nullptr while it is part of a template.
    Scene* GetScene() const { return _scene; }
    /// The template this object belongs to, or nullptr in a scene.
    const Template* GetTemplate() const { return _template; }

    /// Makes a child named `name` (in a scene: the same as `scene.CreateObject(name, this)`).
    Ref<SceneObject> CreateChild(std::string name);

    /// Adds a new `T` built from `args`. In a scene, `OnCreate` runs before this returns, then
    /// `OnEnable` when the component is enabled and the object enabled in the tree; in a template
    /// nothing runs. The reference stays valid until the end of the frame at least; keep a Ref beyond
    /// that.
    /// @pre the object is not destroyed (checked).
    template <class T, class... Args>
    T& Add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "Add<T> needs T derived from Engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *component;
        AttachComponent(std::move(component));
        return result;
    }

    /// The first component that is a `T`, or an empty Ref.
    template <class T>
    Ref<T> Find() const {
        for (const auto& component : _components) {
            if (auto* match = detail::ComponentAs<T>(component.get()); match && !match->IsDestroyed()) {
                return Ref<T>(match);
            }
        }
        return {};
    }

    /// Whether some component that is a `T` satisfies `test` (called with a `const T&`), without
    /// gathering them: for checks made every frame.
    template <class T, class Test>
    bool AnyOf(Test&& test) const {
        for (const auto& component : _components) {
            if (const auto* match = detail::ComponentAs<const T>(component.get());
                match && !match->IsDestroyed() && test(*match)) {
                return true;
            }
        }
        return false;
    }

    /// Every component that is a `T`, in order.
    template <class T>
    std::vector<Ref<T>> FindAll() const {
        std::vector<Ref<T>> result;
        for (const auto& component : _components) {
            if (auto* match = detail::ComponentAs<T>(component.get()); match && !match->IsDestroyed()) {
                result.emplace_back(match);
            }
        }
        return result;
    }

    /// Every component that is a `T` on this object and below it, depth-first (an object's own
    /// components before its children's). Without `includeDisabled`, objects that are not enabled
    /// in the tree (and so everything below them) are skipped.
    template <class T>
    std::vector<Ref<T>> FindAllBelow(bool includeDisabled = false) const {
        std::vector<Ref<T>> result;
        CollectInChildren<T>(result, includeDisabled);
        return result;
    }

    /// The first `T` at or below this object, depth-first, or an empty Ref.
    template <class T>
    Ref<T> FindBelow(bool includeDisabled = false) const {
        auto all = FindAllBelow<T>(includeDisabled);
        return all.empty() ? Ref<T>() : all.front();
    }

    /// The first `T` on this object or the nearest ancestor that has one, or an empty Ref.
    template <class T>
    Ref<T> FindAbove() const {
        for (const SceneObject* node = this; node != nullptr; node = node->_parent) {
            if (auto found = node->Find<T>()) {
                return found;
            }
        }
        return {};
    }

    /// Number of (not destroyed) components.
    std::size_t ComponentCount() const;
    /// Every (not destroyed) component, in order.
    std::vector<Ref<Component>> Components() const { return FindAll<Component>(); }

    /// Destroys this object and its subtree (see `Scene::Destroy`). @pre it is in a scene (checked).
    void Destroy();

private:
    friend class Scene;
    friend class Template;
    friend class Transform;
    friend class Component;
    friend class AssetStore;

    void AttachComponent(std::unique_ptr<Component> component);
    /// The list that owns this object: the parent's children, or the roots of its scene or template.
    std::vector<std::unique_ptr<SceneObject>>& OwnerList();

    template <class T>
    void CollectInChildren(std::vector<Ref<T>>& out, bool includeDisabled) const {
        if (!includeDisabled && !IsEnabledInTree()) {
            return;
        }
        for (const auto& component : _components) {
            if (auto* match = detail::ComponentAs<T>(component.get()); match && !match->IsDestroyed()) {
                out.emplace_back(match);
            }
        }
        for (const auto& child : _children) {
            child->CollectInChildren<T>(out, includeDisabled);
        }
    }

    std::string _name;
    Transform _transform{*this};
    SceneObject* _parent = nullptr;
    Scene* _scene = nullptr;
    const Template* _template = nullptr;
    std::vector<std::unique_ptr<SceneObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    int _layer = 0;
    bool _enabledSelf = true;
    bool _destroying = false;
};

} // namespace Engine
