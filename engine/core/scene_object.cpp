/*
 * Keeps a tree of objects consistent while objects are enabled, moved, given children or given
 * components. Ownership runs downwards through lists of unique pointers, while the raw parent
 * pointer is what upward walks follow, so a move must change both together. An object in a scene
 * hands follow-up work, such as lifecycle calls, to that scene once its own state is updated; an
 * object in a template only has its data changed.
 */
#include "engine/core/scene_object.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/template.hpp"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

namespace Engine {
SceneObject::SceneObject(std::string name) : _name(std::move(name)) {}

// Each child runs this same destructor when the list is cleared, so a subtree is torn down from
// the top, an object's components before anything below it.
SceneObject::~SceneObject() {
    // Components go first: they may still look at their object while they are destroyed.
    _components.clear();
    _children.clear();
}

// Climbs to the root on each call, since no result is stored: an object whose own flag is set
// still gives false when its grandparent's flag is off. The destroyed test covers this object
// only, not its ancestors.
bool SceneObject::IsEnabledInTree() const {
    if (IsDestroyed()) {
        return false;
    }
    for (const SceneObject* node = this; node != nullptr; node = node->_parent) {
        if (!node->_enabledSelf) {
            return false;
        }
    }
    return true;
}

void SceneObject::SetEnabled(bool active) {
    if (_enabledSelf == active) {
        return;
    }
    // The flag is written before the scene is told, because the refresh has to see the new state.
    // In a template the flag is merely stored.
    _enabledSelf = active;
    if (_scene != nullptr && !IsDestroyed()) {
        _scene->RefreshActivation(*this);
    }
}

void SceneObject::SetLayer(int layer) {
    BW_ASSERT(layer >= 0 && layer <= 31, "a layer must be in 0..31");
    _layer = layer;
}

SceneObject& SceneObject::Child(std::size_t index) const {
    BW_ASSERT(index < _children.size(), "child index out of range");
    return *_children[index];
}

std::vector<Ref<SceneObject>> SceneObject::Children() const {
    std::vector<Ref<SceneObject>> result;
    result.reserve(_children.size());
    for (const auto& child : _children) {
        result.emplace_back(child.get());
    }
    return result;
}

Ref<SceneObject> SceneObject::FindChild(std::string_view name) const {
    for (const auto& child : _children) {
        if (child->_name == name) {
            return Ref<SceneObject>(child.get());
        }
    }
    return {};
}

// A linear scan of the owning list. An object that belongs to no list also gives 0, the same
// answer as a first child.
std::size_t SceneObject::SiblingIndex() const {
    const std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
    if (_parent != nullptr) {
        list = &_parent->_children;
    } else if (_scene != nullptr) {
        list = &_scene->_roots;
    } else if (_template != nullptr) {
        list = &_template->_roots;
    }
    if (list != nullptr) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            if ((*list)[i].get() == this) {
                return i;
            }
        }
    }
    return 0;
}

bool SceneObject::IsSelfOrDescendantOf(const SceneObject& other) const {
    for (const SceneObject* node = this; node != nullptr; node = node->_parent) {
        if (node == &other) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    BW_ASSERT(!IsDestroyed(), "SetParent on a destroyed object");
    if (parent == _parent) {
        return;
    }
    if (parent != nullptr) {
        BW_ASSERT(!parent->IsDestroyed(), "SetParent to a destroyed parent");
        BW_ASSERT(parent->_scene == _scene && parent->_template == _template,
                  "SetParent to a parent in another scene or template");
        // A cycle would make the walks along the parent pointers, such as IsEnabledInTree, run
        // forever.
        BW_ASSERT(!parent->IsSelfOrDescendantOf(*this), "SetParent would make an object its own ancestor");
    }
    // Read before the move, as the world values depend on the ancestors that are about to change.
    const glm::mat4 world = _transform.WorldMatrix();
    const glm::quat worldRotation = _transform.Rotation();

    auto& from = OwnerList();
    auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
    BW_ASSERT(it != from.end(), "object not found among its siblings");
    // The local pointer owns the object between the two lists; erasing the entry without moving it
    // out first would delete the object.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);
    _parent = parent;
    // OwnerList follows the parent pointer just changed, so this second call yields the new list
    // where the first gave the old one.
    OwnerList().push_back(std::move(self));

    if (keepWorld) {
        glm::mat4 parentWorld(1.0f);
        glm::quat parentRotation(1.0f, 0.0f, 0.0f, 0.0f);
        if (parent != nullptr) {
            parentWorld = parent->_transform.WorldMatrix();
            parentRotation = parent->_transform.Rotation();
        }
        // With no rotation, an object at world x 14 and scale 1 moved under a parent at x 10 with
        // scale 2 gets local x (14 - 10) / 2 = 2 and scale 0.5.
        const glm::mat4 local = glm::inverse(parentWorld) * world;
        const glm::quat localRotation = glm::normalize(glm::inverse(parentRotation) * worldRotation);
        // Taking the rotation out leaves the scale on the diagonal; any shear ends up off the
        // diagonal and is dropped.
        const glm::mat3 unrotated = glm::mat3_cast(glm::conjugate(localRotation)) * glm::mat3(local);
        _transform._position = glm::vec3(local[3]);
        _transform._rotation = localRotation;
        _transform._scale = {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
    }
    // Needed without keepWorld too: the local values are then unchanged, but they give another
    // world position under the new parent.
    _transform.MarkChanged();

    // Runs after the relinking, so the scene judges the enabled state by the new ancestors.
    if (_scene != nullptr) {
        _scene->NotifyParentChanged(*this);
        _scene->RefreshActivation(*this);
    }
}

Ref<SceneObject> SceneObject::CreateChild(std::string name) {
    BW_ASSERT(!IsDestroyed(), "CreateChild on a destroyed object");
    if (_scene != nullptr) {
        return _scene->CreateObject(std::move(name), this);
    }
    auto child = std::make_unique<SceneObject>(std::move(name));
    child->_template = _template;
    child->_parent = this;
    _children.push_back(std::move(child));
    return Ref<SceneObject>(_children.back().get());
}

std::size_t SceneObject::ComponentCount() const {
    return static_cast<std::size_t>(std::count_if(_components.begin(), _components.end(),
                                                  [](const auto& c) { return !c->IsDestroyed(); }));
}

void SceneObject::Destroy() {
    BW_ASSERT(_scene != nullptr,
              "Destroy needs an object in a scene (templates are not destroyed piecewise)");
    _scene->Destroy(*this);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
    BW_ASSERT(!IsDestroyed(), "adding a component to a destroyed object");
    component->_object = this;
    // Taken before the pointer is moved into the list; the component itself stays at the same
    // address.
    Component& added = *component;
    _components.push_back(std::move(component));
    if (_scene != nullptr) {
        _scene->RegisterComponent(added);
        _scene->RunCreateAndEnable({Ref<Component>(&added)});
    }
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::OwnerList() {
    if (_parent != nullptr) {
        return _parent->_children;
    }
    if (_scene != nullptr) {
        return _scene->_roots;
    }
    BW_ASSERT(_template != nullptr, "a detached object has no sibling list");
    // The object holds its template as const, yet callers need to change the list of roots.
    return const_cast<Template*>(_template)->_roots;
}

} // namespace Engine
