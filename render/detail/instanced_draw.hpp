#pragma once

#include "render/detail/instance_layout.hpp"

#include <cstddef>

namespace Render::detail {

/// One instanced draw of a mesh's triangles: every pass that draws meshes (the scene's batches,
/// the shadow map's runs) goes through `Submit`.
struct InstancedDraw {
    /// A vertex array of `GlGraphicsDevice` (`VertexArrayFor`, `DepthArrayFor`) whose instance
    /// attributes are enabled for `layout`.
    unsigned int vertexArray = 0;
    std::size_t indexCount = 0;
    /// The buffer the instances are in, laid out as `layout` says.
    unsigned int instanceBuffer = 0;
    InstanceLayout layout = InstanceLayout::Mesh;
    std::size_t firstInstance = 0;
    std::size_t instanceCount = 0;
    /// A negative scale turns the triangles' winding round: front faces are then clockwise.
    bool mirrored = false;
};

/// Binds `draw`'s arrays, points its instance attributes and draws. Leaves the vertex array, the
/// instance buffer and the front face as the draw set them.
void Submit(const InstancedDraw& draw);

} // namespace Render::detail
