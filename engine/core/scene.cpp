/*
 * Owns the scene's object trees and takes each component from registration through its hooks to
 * destruction. New trees come from copying (Instantiate) or from moving a template's roots in
 * (Adopt); both link the tree, register it, then run OnCreate and OnEnable through one shared
 * routine. Destruction detaches and marks first, runs OnDisable and OnDestroy next, and parks the
 * memory in the freed lists, so pointers stay usable during the hooks. Hooks may change the scene,
 * so loops that run creation and enabling hooks hold Refs and test each one again.
 */
#include "engine/core/scene.hpp"

#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "engine/core/value_traits.hpp"

#include <algorithm>
#include <unordered_map>

namespace Engine {
namespace {

// Appends the root and then its descendants depth first, a parent ahead of its children: A with
// children B and C, where B holds D, gives A, B, D, C. The result is a snapshot, so later changes
// to the tree don't disturb a loop over it.
void CollectObjects(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        CollectObjects(root.Child(i), out);
    }
}

/// Maps Refs to objects and components of a copied tree onto their copies, by instance id.
class CopyRemap final : public RefRemap {
public:
    void Add(const Object& original, Object& copy) { _map.emplace(original.InstanceId(), &copy); }
    // A Ref whose id is not in the map comes back unchanged, so a copy goes on sharing targets
    // outside the copied tree, while links inside the tree move to the copies.
    Ref<Object> Map(const Ref<Object>& ref) const override {
        auto it = _map.find(ref.Id());
        return it == _map.end() ? ref : Ref<Object>(it->second);
    }

private:
    std::unordered_map<std::uint64_t, Object*> _map;
};

} // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // From here on CreateObject and Instantiate assert, so no hook run by the loop below can add
    // objects through them.
    _tearingDown = true;
    while (!_roots.empty()) {
        // Destroy takes the object out of _roots, which is what moves this loop forward.
        Destroy(*_roots.front());
    }
    // Systems get this last call while the destroyed objects are still in the freed lists; only
    // afterwards is that memory let go.
    for (auto& entry : _systems) {
        entry.system->OnFrameEnd();
    }
    _freedComponents.clear();
    _freedObjects.clear();
    // Popping from the back destroys the systems in reverse order of adding, so a system goes
    // before the ones added ahead of it.
    while (!_systems.empty()) {
        _systems.pop_back();
    }
}

Ref<SceneObject> Scene::CreateObject(std::string name, SceneObject* parent) {
    BW_ASSERT(!_tearingDown, "CreateObject while the scene is being destroyed");
    if (parent != nullptr) {
        BW_ASSERT(!parent->IsDestroyed(), "CreateObject under a destroyed parent");
        BW_ASSERT(parent->_scene == this, "CreateObject under a parent of another scene");
    }
    auto object = std::make_unique<SceneObject>(std::move(name));
    object->_scene = this;
    object->_parent = parent;
    // Taken before the move, which empties the unique_ptr but leaves the object at the same
    // address.
    SceneObject& created = *object;
    (parent ? parent->_children : _roots).push_back(std::move(object));
    return Ref<SceneObject>(&created);
}

// First stage of a copy: builds the objects and bare components and records each original with its
// copy. Members are copied only after the whole tree exists, because a component may refer to an
// object that comes later in the walk.
struct Scene::Copier {
    CopyRemap remap;
    std::vector<std::pair<const Component*, Component*>> components;

    std::unique_ptr<SceneObject> CopyObjects(const SceneObject& original) {
        auto copy = std::make_unique<SceneObject>(original.Name());
        remap.Add(original, *copy);
        copy->SetEnabled(original.IsEnabledSelf());
        copy->SetLayer(original.Layer());
        const Transform& from = original.GetTransform();
        copy->GetTransform().SetLocalValues(from.LocalPosition(), from.LocalRotation(), from.LocalScale());
        for (const auto& component : original.Components()) {
            const TypeDescription* type = TypeRegistry::Of(*component);
            BW_ASSERT(type != nullptr && type->Kind() == TypeKind::Component && !type->IsAbstract(),
                      "Instantiate: a component in the copied tree has no type description, so it cannot be "
                      "copied");
            std::unique_ptr<Component> created = type->CreateComponent();
            Component* made = created.get();
            copy->AttachComponent(std::move(created));
            made->SetEnabled(component->Enabled());
            remap.Add(*component, *made);
            // The pairs are kept in walk order, which later becomes the order of the OnCreate and
            // OnEnable calls.
            components.emplace_back(component.Get(), made);
        }
        for (std::size_t i = 0; i < original.ChildCount(); ++i) {
            auto child = CopyObjects(original.Child(i));
            child->_parent = copy.get();
            copy->_children.push_back(std::move(child));
        }
        return copy;
    }
};

Ref<SceneObject> Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

Ref<SceneObject> Scene::Instantiate(const SceneObject& original, SceneObject* parent,
                                    const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    return InstantiateImpl(original, parent, &worldPosition, &worldRotation);
}

Ref<SceneObject> Scene::Instantiate(const Template& original, SceneObject* parent) {
    return Instantiate(original.Root(), parent);
}

// Builds the copy, fills in its members, links it, places it, registers it and only then runs
// hooks, so OnCreate already sees a complete tree at its final pose. The two pose pointers come
// together or are both null; only the position is tested.
Ref<SceneObject> Scene::InstantiateImpl(const SceneObject& original, SceneObject* parent,
                                        const glm::vec3* worldPosition, const glm::quat* worldRotation) {
    BW_ASSERT(!_tearingDown, "Instantiate while the scene is being destroyed");
    BW_ASSERT(!original.IsDestroyed(), "Instantiate of a destroyed object");
    if (parent != nullptr) {
        BW_ASSERT(!parent->IsDestroyed(), "Instantiate under a destroyed parent");
        BW_ASSERT(parent->_scene == this, "Instantiate under a parent of another scene");
    }
    Copier copier;
    std::unique_ptr<SceneObject> root = copier.CopyObjects(original);
    // The remap now knows every object and component of the tree. If a component on the root
    // refers to one on a child, that child's copy was made later, so copying members during the
    // walk would have missed it.
    for (const auto& [from, to] : copier.components) {
        const TypeDescription& type = *TypeRegistry::Of(*from);
        // A dynamic_cast to void gives the address of the complete object, which can differ from
        // the Component address when a type has several bases.
        detail::CopyMembers(type, dynamic_cast<const void*>(from), dynamic_cast<void*>(to), copier.remap);
    }
    SceneObject& copy = *root;
    copy._parent = parent;
    (parent ? parent->_children : _roots).push_back(std::move(root));
    // A world pose depends on the parent, so it is set after the link is made.
    if (worldPosition != nullptr) {
        copy.GetTransform().SetWorldPose(*worldPosition, *worldRotation);
    }
    RegisterTree(copy);
    // Held as Refs because one component's hook may destroy another component of the copy.
    std::vector<Ref<Component>> created;
    created.reserve(copier.components.size());
    for (const auto& entry : copier.components) {
        created.emplace_back(entry.second);
    }
    RunCreateAndEnable(created);
    return Ref<SceneObject>(&copy);
}

// Pairs components by position, relying on CopyObjects attaching them in the original order: the
// third component of the original's object matches index 2 on the copy. This holds only while
// neither list has changed since the copy. It searches just the copied root, and gives an empty
// Ref when that is absent or has no such index.
Ref<Component> Scene::CounterpartAfterCopy(const Component& original,
                                           const Ref<SceneObject>& copyRoot) const {
    if (!copyRoot) {
        return {};
    }
    const auto originals = original.GetObject().Components();
    const auto copies = copyRoot->Components();
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i) {
        if (originals[i].Get() == &original) {
            return copies[i];
        }
    }
    return {};
}

// Gives every object of the tree to this scene and registers its components without running any
// hook, so callers can finish registering before game code runs.
void Scene::RegisterTree(SceneObject& root) {
    std::vector<SceneObject*> objects;
    CollectObjects(root, objects);
    for (SceneObject* object : objects) {
        object->_scene = this;
        object->_template = nullptr;
        for (const auto& component : object->_components) {
            RegisterComponent(*component);
        }
    }
}

// The component joins both ticker lists before MarkReady, which addresses its entries through the
// same indices.
void Scene::RegisterComponent(Component& component) {
    component._registered = true;
    ++_componentCount;
    ++_structureVersion;
    ++_arrivalVersion;
    _tickers.Add(component, component._tickIndex);
    _afterTickers.Add(component, component._afterTickIndex);
    MarkReady(component);
    _unstarted.emplace_back(&component);
}

// The flag makes a second call harmless; without it the component count would drop twice. Leaving
// changes the structure version but not the arrival version.
void Scene::Unregister(Component& component) {
    if (!component._registered) {
        return;
    }
    component._registered = false;
    --_componentCount;
    ++_structureVersion;
    _tickers.Remove(component, component._tickIndex);
    _afterTickers.Remove(component, component._afterTickIndex);
}

// Two passes, so every OnCreate in the batch runs before the OnEnable calls made here. _created is
// set before the hook, so a nested call cannot create the component twice.
void Scene::RunCreateAndEnable(const std::vector<Ref<Component>>& components) {
    for (const auto& ref : components) {
        if (Component* component = ref.Get(); component != nullptr && !component->_created) {
            component->_created = true;
            component->OnCreate();
        }
    }
    for (const auto& ref : components) {
        if (Component* component = ref.Get()) {
            RefreshComponent(*component);
        }
    }
}

// Ready needs both flags: a component that has started but is disabled stays in the ticker lists
// as not ready.
void Scene::MarkReady(const Component& component) {
    const bool ready = component._started && component._enabledCalled;
    _tickers.SetReady(component, component._tickIndex, ready);
    _afterTickers.SetReady(component, component._afterTickIndex, ready);
}

// Compares the wanted state with _enabledCalled and runs a hook only when they differ, so OnEnable
// and OnDisable alternate. Enabling twice in a row calls OnEnable once. A component without
// OnCreate behind it counts as inactive. The flag changes before the hook, so a nested refresh
// sees the new state.
void Scene::RefreshComponent(Component& component) {
    ++_structureVersion;
    const bool active = component._created && component.IsRunning();
    if (active && !component._enabledCalled) {
        ++_arrivalVersion;
        component._enabledCalled = true;
        MarkReady(component);
        component.OnEnable();
    } else if (!active && component._enabledCalled) {
        component._enabledCalled = false;
        MarkReady(component);
        component.OnDisable();
    }
}

void Scene::RefreshEnabled(SceneObject& root) {
    ++_structureVersion;
    if (root.IsEnabledInTree()) {
        ++_arrivalVersion;
    }
    // Everything is gathered into Refs before the first hook, because OnEnable or OnDisable may
    // add or destroy objects and components in the lists being walked.
    std::vector<SceneObject*> objects;
    CollectObjects(root, objects);
    std::vector<Ref<Component>> components;
    for (SceneObject* object : objects) {
        for (const auto& component : object->_components) {
            components.emplace_back(component.get());
        }
    }
    for (const auto& ref : components) {
        if (Component* component = ref.Get()) {
            RefreshComponent(*component);
        }
    }
}

void Scene::NotifyParentChanged(SceneObject& object) {
    ++_structureVersion;
    ++_arrivalVersion;
    for (auto& entry : _systems) {
        entry.system->OnParentChanged(object);
    }
}

// Destroys a whole subtree in stages, each finished for all its nodes before the next begins. A
// repeated call on any node of it returns at once.
void Scene::Destroy(SceneObject& object) {
    if (object.IsDestroyed() || object._destroying) {
        return;
    }
    BW_ASSERT(object._scene == this, "Destroy of an object that is not in this scene");
    std::vector<SceneObject*> objects;
    CollectObjects(object, objects);
    std::vector<Component*> components;
    for (SceneObject* node : objects) {
        node->_destroying = true;
        for (const auto& component : node->_components) {
            components.push_back(component.get());
        }
    }

    auto& siblings = object.OwnerList();
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
    BW_ASSERT(it != siblings.end(), "destroyed object not found among its siblings");
    // Only the top object is parked here; its descendants stay owned through their parents' child
    // lists, so the raw pointers gathered above remain valid for the hooks.
    _freedObjects.push_back(std::move(*it));
    siblings.erase(it);
    object._parent = nullptr;

    // All marking comes before the first hook, so Refs into the subtree already test absent in
    // OnDisable and OnDestroy, whichever component runs first.
    for (SceneObject* node : objects) {
        node->MarkDestroyed();
    }
    for (Component* component : components) {
        component->MarkDestroyed();
        Unregister(*component);
    }
    // Only components whose OnEnable was called get OnDisable, and only created ones get
    // OnDestroy. Clearing each flag first keeps a hook from being repeated.
    for (Component* component : components) {
        if (component->_enabledCalled) {
            component->_enabledCalled = false;
            component->OnDisable();
        }
    }
    for (Component* component : components) {
        if (component->_created) {
            component->_created = false;
            component->OnDestroy();
        }
    }
    // Systems hear of the loss after all component hooks, each one getting the components before
    // the objects.
    for (auto& entry : _systems) {
        for (Component* component : components) {
            entry.system->OnComponentDestroyed(*component);
        }
        for (SceneObject* node : objects) {
            entry.system->OnObjectDestroyed(*node);
        }
    }
}

void Scene::Destroy(Component& component) {
    if (component.IsDestroyed()) {
        return;
    }
    SceneObject& object = component.GetObject();
    BW_ASSERT(object._scene == this, "Destroy of a component that is not in this scene");
    auto& list = object._components;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) {
        // Ownership moves to the freed list before the hooks, so the component leaves its object's
        // list but its memory remains for the calls below.
        _freedComponents.push_back(std::move(*it));
        list.erase(it);
    }
    component.MarkDestroyed();
    Unregister(component);
    if (component._enabledCalled) {
        component._enabledCalled = false;
        component.OnDisable();
    }
    if (component._created) {
        component._created = false;
        component.OnDestroy();
    }
    for (auto& entry : _systems) {
        entry.system->OnComponentDestroyed(component);
    }
}

namespace {

// Checks a node before its children and returns the first match. Unless disabled objects are
// included, a disabled node hides its whole subtree.
const SceneObject* FindDepthFirst(const SceneObject& node, std::string_view name, bool includeDisabled) {
    if (!includeDisabled && !node.IsEnabledInTree()) {
        return nullptr;
    }
    if (node.Name() == name) {
        return &node;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        if (const SceneObject* found = FindDepthFirst(node.Child(i), name, includeDisabled)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Ref<SceneObject> Scene::FindObject(std::string_view name, bool includeDisabled) const {
    for (const auto& root : _roots) {
        if (const SceneObject* found = FindDepthFirst(*root, name, includeDisabled)) {
            // The cast is valid because the scene owns its objects as non-const; only the search
            // works through const.
            return Ref<SceneObject>(const_cast<SceneObject*>(found));
        }
    }
    return {};
}

// The first segment names a root and each later one a child of the object found so far. For "a/b"
// the segments are [0,1) and [2,3); start then becomes 4, past the size of 3, and the loop ends.
// The first root with a matching name is taken, with no return to later ones of the same name.
Ref<SceneObject> Scene::FindPath(std::string_view path) const {
    SceneObject* node = nullptr;
    std::size_t start = 0;
    // The comparison includes the size, so an empty path or a trailing slash yields an empty
    // segment that must match a name too.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view segment = path.substr(start, end - start);
        SceneObject* next = nullptr;
        if (node == nullptr) {
            for (const auto& root : _roots) {
                if (root->Name() == segment) {
                    next = root.get();
                    break;
                }
            }
        } else {
            next = node->FindChild(segment).Get();
        }
        if (next == nullptr) {
            return {};
        }
        node = next;
        start = end + 1;
    }
    return Ref<SceneObject>(node);
}

// Returns a separate list, so a caller may create or destroy roots while going through it.
std::vector<Ref<SceneObject>> Scene::Roots() const {
    std::vector<Ref<SceneObject>> result;
    result.reserve(_roots.size());
    for (const auto& root : _roots) {
        result.emplace_back(root.get());
    }
    return result;
}

// Moves the template's roots in order and leaves it without any. The objects themselves move, not
// copies, so Refs to them stay valid. Hooks wait until every root is registered, so OnCreate in
// the first tree can already find objects of the last.
void Scene::Adopt(Template& source) {
    std::vector<Ref<Component>> components;
    while (!source._roots.empty()) {
        std::unique_ptr<SceneObject> root = std::move(source._roots.front());
        source._roots.erase(source._roots.begin());
        root->_parent = nullptr;
        SceneObject& adopted = *root;
        _roots.push_back(std::move(root));
        RegisterTree(adopted);
        std::vector<SceneObject*> objects;
        CollectObjects(adopted, objects);
        for (SceneObject* object : objects) {
            for (const auto& component : object->_components) {
                components.emplace_back(component.get());
            }
        }
    }
    RunCreateAndEnable(components);
}

std::size_t Scene::ComponentCount() const {
    return _componentCount;
}

// The system learns its scene before it is stored; the order of adding is the order in which
// systems are notified.
void Scene::AddSystemInstance(std::unique_ptr<SceneSystem> system, std::type_index type) {
    system->_scene = this;
    _systems.push_back({std::move(system), type});
}

} // namespace Engine
