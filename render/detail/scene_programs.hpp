#pragma once

#include "render/detail/gl_program.hpp"

#include <string_view>

namespace Render::detail {

/// The lit programs (meshes and water) with the locations of their uniforms, looked up once when
/// linked. Both take the same frame inputs; a location is -1 where a program has no such uniform
/// (setting it does nothing).
struct LitProgram {
    GlProgram program;
    // Light, sky and haze.
    int lightDirection = -1;
    int lightColor = -1;
    int skyColor = -1;
    int groundColor = -1;
    int cameraPosition = -1;
    int fogColor = -1;
    int fogStart = -1;
    int fogDensity = -1;
    int horizonColor = -1;
    int zenithColor = -1;
    int desaturate = -1;
    // Views and shadows.
    int viewProjection = -1;
    int lightViewProjection = -1;
    int shadowMap = -1;
    int shadowTexel = -1;
    int shadowNormalShift = -1;
    // The frame's water.
    int time = -1;
    int waterLevel = -1;
    int clarity = -1;
    int shallowColor = -1;
    int shallowWidth = -1;
    int deepColor = -1;
    int shoreMap = -1;
    int shoreRegion = -1;
    int shoreRange = -1;
    int surfaceOpacity = -1;
    int underwater = -1;
    int overDeep = -1;
    // Per batch.
    int takesShadow = -1;
    int waveHeight = -1;

    /// Compiles and links (see `GlProgram`), then looks up the locations.
    static LitProgram Make(std::string_view name, const char* vertexSource, const char* fragmentSource);
};

/// The background's program and its uniforms' locations.
struct SkyProgram {
    GlProgram program;
    int inverseViewProjection = -1;
    int cameraPosition = -1;
    int horizonColor = -1;
    int zenithColor = -1;
    int deepColor = -1;
    int sea = -1;
    int bottom = -1;
    int desaturate = -1;

    /// @pre an OpenGL context is current. @throws std::runtime_error when the shaders do not build.
    static SkyProgram Make();
};

/// The scene's programs for meshes, water and the sky. `Destroy` frees them while the context
/// is current.
struct ScenePrograms {
    LitProgram mesh;
    LitProgram water;
    SkyProgram sky;

    /// @pre an OpenGL context is current. @throws std::runtime_error when a shader does not build
    /// (and frees those that did).
    static ScenePrograms Make();
    void Destroy() noexcept;
};

} // namespace Render::detail
