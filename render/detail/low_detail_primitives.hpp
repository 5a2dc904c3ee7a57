#pragma once

#include "engine/graphics/mesh.hpp"
#include "engine/graphics/primitive_kind.hpp"

#include <memory>

namespace Render::detail {

/// Coarser versions of the round built-in shapes (sphere, capsule, cylinder, cone) with the same
/// size, orientation and white colours, for objects that cover few pixels: a software renderer
/// spends its time per vertex, and a shape 30 pixels wide looks the same with a fifth of them.
/// The coarsest level also serves shadow maps, whose soft edges hide the facets.
/// Made on first use, shared, never changed. Main thread only.
class LowDetailPrimitives {
public:
    /// How coarse: ten segments around, or seven with fewer rings.
    enum class Level { Coarse = 0, Coarsest = 1 };

    /// The coarse mesh of `kind` at `level`, or nullptr for shapes that are already coarse (box,
    /// plane) or none.
    static const Engine::Mesh* Get(Engine::PrimitiveKind kind, Level level = Level::Coarse);

    /// Radius of the sphere around the origin that holds the shape, in its own units.
    static float BoundingRadius(Engine::PrimitiveKind kind);
};

} // namespace Render::detail
