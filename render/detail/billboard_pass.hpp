#pragma once

#include "render/detail/gl_program.hpp"
#include "render/detail/particle_billboards.hpp"

#include <glm/mat4x4.hpp>
#include <vector>

namespace Render::detail {

/// Draws a frame's particle quads: one corner buffer shared by every quad, the billboards as
/// instances, in two draws (those that cover, then those that add light over them).
///
/// Needs the OpenGL context current for its whole life; `Destroy` frees the GL objects.
class BillboardPass {
public:
    BillboardPass() = default;
    BillboardPass(const BillboardPass&) = delete;
    BillboardPass& operator=(const BillboardPass&) = delete;

    /// Builds the program and the buffers. @throws std::runtime_error when the shaders do not build.
    void Make();
    void Destroy() noexcept;

    /// Draws `billboards` (reordered: covering ones first) seen through `viewProjection`, facing the
    /// camera of `view`, with blending on and depth writes off. Leaves the blend function at
    /// source-alpha over. @return the draw calls made.
    int Draw(std::vector<Billboard>& billboards, const glm::mat4& viewProjection, const glm::mat4& view,
             float desaturate);

private:
    GlProgram _program;
    int _viewProjection = -1;
    int _cameraRight = -1;
    int _cameraUp = -1;
    int _desaturate = -1;
    unsigned int _array = 0;
    unsigned int _corners = 0;
    unsigned int _instances = 0;
};

} // namespace Render::detail
