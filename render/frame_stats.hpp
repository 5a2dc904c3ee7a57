#pragma once

namespace Render {

/// What drawing one frame took, for benchmarks and tests.
struct FrameStats {
    /// OpenGL draw calls of the frame: shadow pass, sky, meshes, water, particles and HUD.
    int drawCalls = 0;
    /// Mesh views drawn (water included).
    int meshObjects = 0;
    /// Of those, the ones wholly outside the view, which are not drawn (they still cast shadows).
    int outOfView = 0;
    /// Instanced draws of the main pass: one per mesh, colour source and material kind, but for
    /// opaque objects of several meshes one per mesh in each band of near to far (see `FrameBatches`).
    int batches = 0;
    /// Particle quads drawn.
    int particles = 0;
    /// Share of the shadow map's texels drawn again this frame, 0..1 (0 when nothing moved).
    float shadowRedrawn = 0.0f;
    /// Draw calls of the shadow pass.
    int shadowDrawCalls = 0;
};

} // namespace Render
