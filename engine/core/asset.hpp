#pragma once

#include "engine/core/object.hpp"

#include <string>
#include <utility>

namespace Engine {

/// Base of everything an `AssetStore` loads from a file: templates, data assets, and the kinds
/// other subsystems register (sprites, meshes). Assets live outside scenes, as long as their store
/// (or whoever made them in code); Refs to them test absent afterwards.
class Asset : public Object {
public:
    Asset() = default;
    explicit Asset(std::string name) : _name(std::move(name)) {}

    /// The asset's name: authored "name", else the file name without its extension.
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    /// The path it was loaded from, relative to the assets folder with '/' separators
    /// ("stages/stage01.json"); empty for assets made in code.
    const std::string& AssetPath() const { return _assetPath; }
    void SetAssetPath(std::string path) { _assetPath = std::move(path); }

private:
    std::string _name;
    std::string _assetPath;
};

} // namespace Engine
