#pragma once

#include "engine/graphics/mesh_data.hpp"
#include "engine/graphics/primitive_kind.hpp"
#include "engine/graphics/primitive_meshes.hpp"

namespace Engine::Detail {

/// Builds the vertex data of a built-in shape (sizes as `PrimitiveKind` documents them), with unit
/// normals and white colours. `kind` must not be `None`.
MeshData BuildPrimitive(PrimitiveKind kind);

/// The box spanned by the positions `BuildPrimitive(kind)` makes, exactly, worked out without storing
/// them. `kind` must not be `None`.
PrimitiveBounds BoundsOfPrimitive(PrimitiveKind kind);

} // namespace Engine::Detail
