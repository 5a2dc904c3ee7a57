#pragma once

namespace Render {

/// What drawing one frame took, for benchmarks and tests.
struct FrameStats {
    /// OpenGL draw calls of the frame: shadow pass, meshes, water, particles and HUD.
    int drawCalls = 0;
    /// Mesh views drawn (water included).
    int meshObjects = 0;
    /// Instanced draws of the main pass: one per mesh, colour source and material kind.
    int batches = 0;
    /// Particle quads drawn.
    int particles = 0;
};

} // namespace Render
