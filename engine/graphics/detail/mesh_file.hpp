#pragma once

#include "engine/core/json_context.hpp"
#include "engine/graphics/mesh.hpp"

#include <memory>
#include <string>

namespace Engine::Detail {

/// Builds a mesh from the JSON of a ".mesh" file:
///
///     {"positions": [[x, y, z], ...], "normals": [[x, y, z], ...], "colors": [[r, g, b, a], ...],
///      "indices": [0, 1, 2, ...]}
///
/// "positions" is required; the others are optional and, when present, must fit the positions.
/// @throws AssetError naming `assetPath` and the JSON location of the first problem.
std::unique_ptr<Mesh> ReadMeshFile(const Json& json, const std::string& assetPath, std::string name);

} // namespace Engine::Detail
