/*
 * Builds the mesh, water and sky programs and records where their uniforms live, so that drawing
 * code can set them without looking names up. Each `Make` links first and queries afterwards,
 * since locations exist only for a linked program. Because destroying a program object does not
 * free its GL name, `ScenePrograms` releases the names explicitly, both on request and when
 * building fails halfway.
 */
#include "render/detail/scene_programs.hpp"

#include "render/detail/shaders.hpp"

namespace Render::detail {

LitProgram LitProgram::Make(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    LitProgram lit;
    // Must come before the lookups below, which query this program; the assignment swaps the empty
    // default into the temporary.
    lit.program = GlProgram(name, vertexSource, fragmentSource);
    const auto at = [&lit](const char* uniform) {
        // A uniform that is declared but does not affect the output may be dropped by the GLSL
        // compiler, and then gives -1 as well.
        return lit.program.Uniform(uniform);
    };
    lit.lightDirection = at("uLightDirection");
    lit.lightColor = at("uLightColor");
    lit.skyColor = at("uSkyColor");
    lit.groundColor = at("uGroundColor");
    lit.cameraPosition = at("uCameraPosition");
    lit.fogColor = at("uFogColor");
    lit.fogStart = at("uFogStart");
    lit.fogDensity = at("uFogDensity");
    lit.horizonColor = at("uHorizonColor");
    lit.zenithColor = at("uZenithColor");
    lit.desaturate = at("uDesaturate");
    lit.viewProjection = at("uViewProjection");
    lit.lightViewProjection = at("uLightViewProjection");
    lit.shadowMap = at("uShadowMap");
    lit.shadowTexel = at("uShadowTexel");
    lit.shadowNormalShift = at("uShadowNormalShift");
    lit.time = at("uTime");
    lit.waterLevel = at("uWaterLevel");
    lit.clarity = at("uClarity");
    lit.shallowColor = at("uShallowColor");
    lit.shallowWidth = at("uShallowWidth");
    lit.deepColor = at("uDeepColor");
    lit.shoreMap = at("uShoreMap");
    lit.shoreRegion = at("uShoreRegion");
    lit.shoreRange = at("uShoreRange");
    lit.surfaceOpacity = at("uSurfaceOpacity");
    lit.underwater = at("uUnderwater");
    lit.overDeep = at("uOverDeep");
    lit.takesShadow = at("uTakesShadow");
    lit.waveHeight = at("uWaveHeight");
    // Leaves by move or in place, as the program cannot be copied, so the GL name keeps a single
    // owner.
    return lit;
}

SkyProgram SkyProgram::Make() {
    SkyProgram sky;
    sky.program = GlProgram("sky", skyVertexShader, skyFragmentShader);
    sky.inverseViewProjection = sky.program.Uniform("uInverseViewProjection");
    sky.cameraPosition = sky.program.Uniform("uCameraPosition");
    sky.horizonColor = sky.program.Uniform("uHorizonColor");
    sky.zenithColor = sky.program.Uniform("uZenithColor");
    sky.deepColor = sky.program.Uniform("uDeepColor");
    sky.sea = sky.program.Uniform("uSea");
    sky.bottom = sky.program.Uniform("uBottom");
    sky.desaturate = sky.program.Uniform("uDesaturate");
    return sky;
}

ScenePrograms ScenePrograms::Make() {
    ScenePrograms programs;
    try {
        programs.mesh = LitProgram::Make("mesh", meshVertexShader, meshFragmentShader);
        programs.water = LitProgram::Make("water", waterVertexShader, waterFragmentShader);
        programs.sky = SkyProgram::Make();
    } catch (...) {
        // Programs not reached yet still have id 0 and are skipped: if water fails, only the mesh
        // program is deleted.
        programs.Destroy();
        throw;
    }
    return programs;
}

// Can be called again without harm, since each id is zeroed once deleted. The uniform locations
// keep their old values and mean nothing until the programs are made anew.
void ScenePrograms::Destroy() noexcept {
    mesh.program.Destroy();
    water.program.Destroy();
    sky.program.Destroy();
}

} // namespace Render::detail
