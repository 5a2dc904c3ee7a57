#pragma once

#include "engine/graphics/mesh_data.hpp"
#include "engine/graphics/primitive_kind.hpp"

namespace Engine::Detail {

/// Builds the vertex data of a built-in shape (sizes as `PrimitiveKind` documents them), with unit
/// normals and white colours. `kind` must not be `None`.
MeshData BuildPrimitive(PrimitiveKind kind);

} // namespace Engine::Detail
