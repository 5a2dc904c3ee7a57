#pragma once

#include "engine/core/asset_store.hpp"

#include <string>

namespace Engine {

/// Writes object trees and data assets as JSON, for the store (asset_store.hpp has the format):
/// members in description order, defaults of an object's own values left out, references as
/// reference strings.
class AssetStore::Writer final : public JsonWriteContext {
public:
    /// Writes for `file` (used in messages); `tree` is the tree being written, whose objects are
    /// named by "#/" references (none for a data asset).
    Writer(std::string file, const Template* tree);

    Json TemplateJson(const Template& tree);
    Json DataAssetJson(const DataAsset& asset);
    Json ReferenceTo(const Ref<Object>& ref) override;

private:
    Json ObjectJson(const SceneObject& object);
    std::string PathOf(const SceneObject& object, const Template& owner) const;

    std::string _file;
    const Template* _tree;
};

} // namespace Engine
