#pragma once

namespace Render::detail {

// GLSL sources of the renderer. They are written as "#version 330 core" and use nothing that
// "#version 300 es" lacks (explicit locations, in/out, texture(), precision statements), so a
// browser build only swaps the first line.

/// Lit meshes: per-vertex position, normal, colour; per-instance model matrix, colour, normal matrix.
extern const char* const meshVertexShader;
extern const char* const meshFragmentShader;
/// The water plane: the mesh inputs, displaced and shaded as moving water, translucent.
extern const char* const waterVertexShader;
extern const char* const waterFragmentShader;
/// Depth only, from the light, for the shadow map: positions and a per-instance model matrix.
extern const char* const shadowVertexShader;
extern const char* const shadowFragmentShader;
/// The sky's gradient (and the deep sea below the horizon) over the whole screen, from gl_VertexID.
extern const char* const skyVertexShader;
extern const char* const skyFragmentShader;
/// Particle quads: a corner per vertex, centre, size, colour and shape per instance.
extern const char* const particleVertexShader;
extern const char* const particleFragmentShader;

} // namespace Render::detail
