/*
 * Turns object trees and data assets into JSON, recursing from each object into its children.
 * While members are written, this object is handed along as the context, and ReferenceTo turns a
 * Ref into null, a file path or a path with a fragment. Those paths count namesakes by position,
 * so objects and components are written in the order in which they are counted. Whatever cannot be
 * described or named in a file throws AssetError, which abandons the whole result.
 */
#include "engine/core/detail/asset_writer.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/detail/asset_reference.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/value_traits.hpp"

#include <fmt/format.h>

namespace Engine {

AssetStore::Writer::Writer(std::string file, const Template* tree) : _file(std::move(file)), _tree(tree) {}

Json AssetStore::Writer::TemplateJson(const Template& tree) {
    // A single root becomes the top of the file itself; any other count, zero included, goes into
    // a "roots" list.
    if (tree.RootCount() == 1) {
        return ObjectJson(tree.Root());
    }
    Json roots = Json::array();
    for (std::size_t i = 0; i < tree.RootCount(); ++i) {
        roots.push_back(ObjectJson(tree.RootAt(i)));
    }
    Json json = Json::object();
    json["roots"] = std::move(roots);
    return json;
}

Json AssetStore::Writer::DataAssetJson(const DataAsset& asset) {
    const TypeDescription* type = TypeRegistry::Of(asset);
    if (type == nullptr) {
        throw AssetError(_file, "", "the data asset's type has no description");
    }
    Json json = Json::object();
    json["type"] = type->Name();
    json["name"] = asset.Name();
    // The cast to void gives the address of the complete object, which matches a description
    // looked up by dynamic type even where the DataAsset base lies at an offset within it.
    detail::WriteMembers(*type, dynamic_cast<const void*>(&asset), *this, json);
    return json;
}

Json AssetStore::Writer::ObjectJson(const SceneObject& object) {
    Json json = Json::object();
    json["name"] = object.Name();
    if (!object.IsEnabledSelf()) {
        json["active"] = false;
    }
    if (object.Layer() != 0) {
        json["layer"] = object.Layer();
    }
    const Transform& transform = object.GetTransform();
    if (transform.LocalPosition() != glm::vec3(0.0f)) {
        json["position"] = ValueTraits<glm::vec3>::Write(transform.LocalPosition(), *this);
    }
    // The first argument is w, so this is the identity. The comparison is exact: the negated
    // identity, though the same rotation, is still written.
    if (transform.LocalRotation() != glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        json["rotation"] = ValueTraits<glm::quat>::Write(transform.LocalRotation(), *this);
    }
    if (transform.LocalScale() != glm::vec3(1.0f)) {
        json["scale"] = ValueTraits<glm::vec3>::Write(transform.LocalScale(), *this);
    }
    const auto components = object.Components();
    if (!components.empty()) {
        Json list = Json::array();
        for (const auto& component : components) {
            const TypeDescription* type = TypeRegistry::Of(*component);
            if (type == nullptr) {
                // typeid of a reference to a polymorphic object gives its dynamic type, so the
                // message names the actual component class.
                const Component& undescribed = *component;
                throw AssetError(_file, "",
                                 "a component of type " + detail::DemangledName(typeid(undescribed)) +
                                     " on \"" + object.Name() + "\" has no description");
            }
            Json entry = Json::object();
            entry["type"] = type->Name();
            if (!component->Enabled()) {
                entry["enabled"] = false;
            }
            detail::WriteMembers(*type, dynamic_cast<const void*>(component.Get()), *this, entry);
            list.push_back(std::move(entry));
        }
        json["components"] = std::move(list);
    }
    if (object.ChildCount() > 0) {
        Json children = Json::array();
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            children.push_back(ObjectJson(object.Child(i)));
        }
        json["children"] = std::move(children);
    }
    return json;
}

Json AssetStore::Writer::ReferenceTo(const Ref<Object>& ref) {
    // An empty Ref is a legitimate value and becomes null, while a Ref that was set but whose
    // target is gone is an error, so the two are told apart before Get is used.
    if (ref.IsEmpty()) {
        return nullptr;
    }
    Object* target = ref.Get();
    if (target == nullptr) {
        throw AssetError(_file, "", "a reference to a destroyed object cannot be written");
    }
    // An asset is named by its file alone, so it is dealt with before the search for an owning
    // object and tree.
    if (auto* asset = dynamic_cast<Asset*>(target)) {
        if (asset->AssetPath().empty()) {
            throw AssetError(_file, "",
                             "a reference to an asset made in code (it has no file) cannot be written");
        }
        return asset->AssetPath();
    }
    // A component is reached through the object that holds it: the path leads to that object and
    // the part after ':' picks the component.
    auto* component = dynamic_cast<Component*>(target);
    const SceneObject* object =
        component ? &component->GetObject() : dynamic_cast<const SceneObject*>(target);
    if (object == nullptr) {
        throw AssetError(
            _file, "", "a reference to " + detail::ReadableTypeName(typeid(*target)) + " cannot be written");
    }
    const Template* owner = object->GetTemplate();
    if (owner == nullptr) {
        throw AssetError(_file, "",
                         "a reference to \"" + object->Name() +
                             "\", an object in no file (a live scene), cannot be written");
    }
    std::string text;
    // Within the tree being written the file part stays empty, giving "#/Stage". For a data asset
    // _tree is null, so each target in a template gets that template's path in front.
    if (owner != _tree) {
        if (owner->AssetPath().empty()) {
            throw AssetError(_file, "", "a reference into a template made in code cannot be written");
        }
        text = owner->AssetPath();
    }
    text += '#';
    text += PathOf(*object, *owner);
    if (component != nullptr) {
        const TypeDescription* type = TypeRegistry::Of(*component);
        if (type == nullptr) {
            throw AssetError(_file, "", "a reference to a component without a description cannot be written");
        }
        // Counts the earlier components that are of this type or derived from it, not just exact
        // matches. If a component of a type derived from BoxShape comes first, a plain BoxShape
        // after it is written as "BoxShape[1]".
        std::size_t index = 0;
        for (const auto& other : object->_components) {
            if (other.get() == component) {
                break;
            }
            const TypeDescription* otherType = TypeRegistry::Of(*other);
            if (otherType != nullptr && otherType->IsA(*type)) {
                ++index;
            }
        }
        text += ':';
        text += detail::FormatSegment(type->Name(), index);
    }
    return text;
}

// Builds the path from the object up to its root, with a leading '/' that completes the "#/" form.
// The second "Lid" under the root "Stage" gives "/Stage/Lid[1]". Each ancestor's name is checked
// on the way, so one unusable name anywhere above makes the reference fail.
std::string AssetStore::Writer::PathOf(const SceneObject& object, const Template& owner) const {
    const auto& name = object.Name();
    if (!detail::IsReferenceName(name)) {
        throw AssetError(_file, "", "the object name \"" + name + "\" cannot be written in a reference");
    }
    std::size_t index = 0;
    const SceneObject* parent = object.Parent();
    // Roots have no parent, so their namesakes are counted among the roots of the owning template.
    const std::size_t count = parent ? parent->ChildCount() : owner.RootCount();
    for (std::size_t i = 0; i < count; ++i) {
        const SceneObject& sibling = parent ? parent->Child(i) : owner.RootAt(i);
        if (&sibling == &object) {
            break;
        }
        if (sibling.Name() == name) {
            ++index;
        }
    }
    const std::string prefix = parent ? PathOf(*parent, owner) : std::string();
    return fmt::format("{}/{}", prefix, detail::FormatSegment(name, index));
}

} // namespace Engine
