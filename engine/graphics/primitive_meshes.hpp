#pragma once

#include "engine/graphics/mesh.hpp"
#include "engine/graphics/primitive_kind.hpp"

#include <glm/vec3.hpp>
#include <memory>

namespace Engine {

/// The corners of the box a built-in shape's positions span, in its own units.
struct PrimitiveBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
};

/// The built-in shapes, generated once on first use and shared by everything that draws them.
///
/// Every primitive has unit normals, white vertex colours and counter-clockwise triangles seen from
/// outside. The meshes are read-only: objects that want their own colours attach an additional
/// vertex stream to their renderer instead of changing a shared mesh.
class PrimitiveMeshes {
public:
    /// The shared mesh of `kind`. The first call for a kind builds it (a few thousand vertices at
    /// most); later calls cost a lookup. Thread-safe.
    /// @throws std::invalid_argument for `PrimitiveKind::None` or a value outside the enumeration.
    static const std::shared_ptr<const Mesh>& Get(PrimitiveKind kind);

    /// The box the positions of `Get(kind)` span, exactly, without building the mesh: what measures
    /// a shape it does not draw (a run without a window) stores no vertices. Thread-safe.
    /// @throws std::invalid_argument as `Get` does.
    static const PrimitiveBounds& Bounds(PrimitiveKind kind);
};

} // namespace Engine
