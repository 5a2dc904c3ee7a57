#pragma once

#include "engine/core/asset_store.hpp"
#include "engine/core/detail/asset_reference.hpp"
#include "engine/core/type_description.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

/// The refusal of a scene file loaded as an asset (a reference that names one is refused where
/// it stands instead).
class SceneFileError : public AssetError {
public:
    using AssetError::AssetError;
};

/// Reads one file's JSON into assets and object trees, for the store (asset_store.hpp has the
/// format). An object tree is read in two passes: first every object with its own values and its
/// components, created but not filled; then the components' members, so that a reference may
/// name any object of the file, before or after it.
class AssetStore::Reader final : public JsonReadContext {
public:
    /// Reads `file` (assets-relative) for `store`; `tree` is the tree being built, for "#/"
    /// references (none for a data asset).
    Reader(AssetStore& store, std::string file, Template* tree);

    /// The text of the file at `absolute` as JSON. @throws AssetError naming `relative`.
    static Json ParseFile(const std::filesystem::path& absolute, const std::string& relative);

    /// A data asset or a template from the top of a file; caches it in the store between the
    /// passes, so references back to the file find it.
    void ReadAssetFile(const Json& json);
    /// A template from a JSON object tree (not cached).
    void ReadTemplate(const Json& json, Template& tree);
    /// The roots of a scene file (`{"roots": [...]}`) into `tree`, letting go of each root's part of
    /// the parsed file once its members are read.
    void ReadScene(Json json, Template& tree);

    Ref<Object> ResolveReference(std::string_view reference, const RefTargetType& target) override;
    std::shared_ptr<detail::DeferredReference> DeferReference(std::string_view reference,
                                                              const RefTargetType& target) override;
    /// Goes on reading at `tokens` (for a deferred reference followed later).
    using JsonReadContext::SetPathTokens;

private:
    std::string ReadName(const Json& json);
    void ReadDataAsset(const Json& json, const Json& typeName);
    /// Pass 1: the object's own values, its components (created, not yet filled) and children.
    void BuildObject(const Json& json, SceneObject& object);
    void BuildComponent(const Json& json, SceneObject& object);
    /// Pass 2: the components' members, once every object of the file exists.
    void ReadObjectMembers(const Json& json, SceneObject& object);
    /// `found`, an object of another file, unless the member being read needs one of this file.
    Ref<Object> InOwnFileUnlessAllowed(Ref<Object> found, std::string_view reference,
                                       const std::string& relative);
    Ref<Object> ResolveInTree(const Template& tree, const detail::ReferenceParts& parts,
                              const RefTargetType& target, std::string_view whole);

    /// The children of `parent` (the roots of `tree` for none) named `name`, in order.
    const std::vector<SceneObject*>& Namesakes(const Template& tree, const SceneObject* parent,
                                               std::string_view name);
    /// The components of `object` that are a `type`, in order.
    const std::vector<Component*>& ComponentsOf(const SceneObject& object, const TypeDescription& type);

    AssetStore& _store;
    Template* _tree;
    // Built as references need them, once per parent and per object: a file whose references name
    // thousands of siblings or of one object's components reads in linear time. Trees do not change
    // while their references are read (every object exists before the first member is read).
    std::unordered_map<const void*, std::unordered_map<std::string_view, std::vector<SceneObject*>>>
        _namesakes;
    std::map<std::pair<const SceneObject*, const TypeDescription*>, std::vector<Component*>>
        _componentsByType;
};

} // namespace Engine
