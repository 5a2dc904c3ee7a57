/*
 * Draws one frame of a scene into the default framebuffer. `Draw` takes the first running camera,
 * advances the feedback, collects the scene into batches, brings the shore and shadow maps up to
 * date, uploads the instances and then runs the passes. Collecting must come first, because the
 * maps, the sky, the uniforms and the passes all read the batches or the water found there.
 * `Parts` keeps what lasts between frames, while `FrameView` carries the values of one frame.
 * Without a running camera the frame is only cleared.
 */
#include "render/scene_renderer.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/camera.hpp"
#include "render/detail/billboard_pass.hpp"
#include "render/detail/device_meshes.hpp"
#include "render/detail/frame_batches.hpp"
#include "render/detail/instanced_draw.hpp"
#include "render/detail/scene_programs.hpp"
#include "render/detail/shadow_map.hpp"
#include "render/detail/shore_map.hpp"
#include "render/scene_feedback.hpp"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace Render {

using detail::Pass;

struct SceneRenderer::Parts {
    explicit Parts(std::shared_ptr<GlGraphicsDevice> device) : meshes(std::move(device)), batches(meshes) {}

    // Stays declared before `batches`, which is built from it: members are initialised in the
    // order of their declaration.
    detail::DeviceMeshes meshes;
    detail::FrameBatches batches;
    detail::ScenePrograms programs;
    detail::BillboardPass billboards;
    detail::ShadowMap shadowMap;
    detail::ShoreMap shoreMap;
    // Set anew each frame by `UpdateShadows`; while false, the lit programs are told to take no
    // shadow.
    bool shadowReady = false;
    // The sky is drawn from gl_VertexID alone, but a draw needs a vertex array bound.
    GLuint emptyArray = 0;
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    // Negative until the first frame, which therefore counts as zero seconds long.
    double lastRealTime = -1.0;
};

struct SceneRenderer::FrameView {
    glm::mat4 view{1.0f};
    glm::mat4 viewProjection{1.0f};
    /// Real time, seconds: the water moves on it.
    float time = 0.0f;
    /// How much colour the feedback drains, 0..1.
    float desaturate = 0.0f;
};

namespace {

Engine::Camera* FirstRunningCamera(const Engine::Scene& scene) {
    for (const Engine::Ref<Engine::Camera>& candidate : scene.FindComponents<Engine::Camera>()) {
        if (candidate->IsRunning()) {
            return candidate.Get();
        }
    }
    return nullptr;
}

} // namespace

SceneRenderer::SceneRenderer(std::shared_ptr<GlGraphicsDevice> device, SceneLighting lighting)
    : _device(std::move(device)), _lighting(lighting) {
    BW_ASSERT(_device != nullptr, "SceneRenderer needs a graphics device");
    _parts = std::make_unique<Parts>(_device);
    _parts->programs = detail::ScenePrograms::Make();
    // The destructor does not run for an object whose constructor throws, so the programs made
    // above must be destroyed here.
    try {
        _parts->billboards.Make();
    } catch (...) {
        _parts->programs.Destroy();
        throw;
    }
    glGenVertexArrays(1, &_parts->emptyArray);
}

SceneRenderer::~SceneRenderer() {
    _parts->programs.Destroy();
    _parts->billboards.Destroy();
    glDeleteVertexArrays(1, &_parts->emptyArray);
    _parts->shadowMap.Destroy();
    _parts->shoreMap.Destroy();
}

void SceneRenderer::Draw(Engine::Scene& scene, glm::ivec2 viewport) {
    BW_ASSERT(viewport.x > 0 && viewport.y > 0, "SceneRenderer::Draw needs a viewport of positive size");
    BW_ASSERT(Engine::GraphicsDevice::Current() == _device,
              "SceneRenderer::Draw: make the renderer's device the current graphics device first");
    _stats = {};
    int drawCalls = 0;
    Engine::Camera* camera = FirstRunningCamera(scene);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
    // `glClear` obeys the depth mask, so depth would keep its old values if writes had been left
    // off.
    glDepthMask(GL_TRUE);
    glClearColor(_lighting.clearColor.r, _lighting.clearColor.g, _lighting.clearColor.b, 1.0f);
    if (camera == nullptr) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    // Done before the matrices are read, so that they belong to this viewport.
    if (camera->ScreenSize() != glm::vec2(viewport)) {
        camera->SetScreenSize(glm::vec2(viewport));
    }
    const double now = scene.Clock().RealTime();
    FrameView frame;
    // The feedback moves on before its shake and wobbles are asked for, so they belong to this
    // frame.
    frame.desaturate = Advance(now);
    frame.time = static_cast<float>(now);
    frame.view = camera->ViewMatrix();
    glm::mat4 projection = camera->ProjectionMatrix();
    // A shift after the projection adds itself times w, and the divide by w makes it equal at
    // every depth: a shake of 0.1 moves each point by a twentieth of the picture's width.
    if (_feedback) {
        // The shake slides the whole picture, as the lens shift does; taps still meet the camera's rays.
        projection = glm::translate(glm::mat4(1.0f), glm::vec3(_feedback->Shake(), 0.0f)) * projection;
    }
    frame.viewProjection = projection * frame.view;
    // The shaken matrix is passed on, so objects are tested against the view that is really drawn.
    Collect(scene, *camera, viewport, frame.viewProjection);
    UpdateShore();

    // All instances of the frame go to the GPU in one upload; each batch draws from its first.
    const std::vector<detail::MeshInstance>& instances = _parts->batches.Pack();
    UpdateShadows(drawCalls);
    glBindBuffer(GL_ARRAY_BUFFER, _device->InstanceBuffer());
    // Replacing the whole store, not writing into it, lets the driver give fresh memory while the
    // GPU still reads the last frame's.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(detail::MeshInstance)),
                 instances.data(), GL_STREAM_DRAW);
    // Arrays without colours read this value for the colour attribute.
    glVertexAttrib4f(GlGraphicsDevice::colorAttribute, 1.0f, 1.0f, 1.0f, 1.0f);

    // Target, viewport, culling and blending are set again, so nothing here depends on what the
    // shadow update left behind.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    DrawPasses(frame, drawCalls);
    _stats.drawCalls = drawCalls;
}

float SceneRenderer::Advance(double now) {
    const double last = _parts->lastRealTime;
    // A long stall counts as a quarter of a second at most, and a clock that steps back counts as
    // zero: 3 s gives 0.25, -1 s gives 0.
    const float elapsed = last < 0.0 ? 0.0f : static_cast<float>(std::clamp(now - last, 0.0, 0.25));
    // Kept up to date without feedback too, so feedback attached later does not begin with a jump.
    _parts->lastRealTime = now;
    if (_feedback) {
        _feedback->Advance(elapsed);
    }
    return _feedback ? std::clamp(_feedback->Desaturation(), 0.0f, 1.0f) : 0.0f;
}

void SceneRenderer::Collect(Engine::Scene& scene, const Engine::Camera& camera, glm::ivec2 viewport,
                            const glm::mat4& viewProjection) {
    _parts->cameraPosition = camera.GetTransform().Position();
    _parts->cameraForward = camera.GetTransform().Forward();
    detail::Eye eye;
    eye.position = _parts->cameraPosition;
    // Pixels covered by one unit at distance one: 1080 pixels high with a 60 degree field of view
    // gives 540 / tan(30°), about 935, and a tenth of that at distance ten.
    eye.pixelsPerUnitAtOne =
        static_cast<float>(viewport.y) * 0.5f / std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
    eye.planes = detail::ViewPlanes(viewProjection);
    _parts->meshes.SweepAdopted();
    _parts->batches.Collect(scene, eye, _feedback.get());
    _stats.meshObjects = _parts->batches.MeshObjects();
    _stats.outOfView = _parts->batches.OutOfView();
}

void SceneRenderer::UpdateShore() {
    // Without water, or with shallows 0.2 wide, the reach is 0.5; shallows 3 wide give 3.
    const std::optional<detail::WaterLook>& water = _parts->batches.Water();
    // Out to the shallows' edge, and at least past the foam line.
    constexpr float foamReach = 0.5f;
    _parts->shoreMap.Update(_parts->batches.Shore(), std::max(water ? water->shallowWidth : 0.0f, foamReach));
}

void SceneRenderer::UpdateShadows(int& drawCalls) {
    // Cleared first, so that each early return below leaves the frame without shadows.
    _parts->shadowReady = false;
    const std::vector<detail::ShadowCaster>& casters = _parts->batches.Casters();
    if (!_lighting.shadows || casters.empty()) {
        return;
    }
    glm::vec3 low, high;
    if (_lighting.shadowRegion) {
        // Sorted on each axis, so the region's corners may come in any order: x of 5 and -5 gives
        // low -5 and high 5.
        low = glm::min(_lighting.shadowRegion->min, _lighting.shadowRegion->max);
        high = glm::max(_lighting.shadowRegion->min, _lighting.shadowRegion->max);
    } else {
        detail::ShadowMap::BoxAround(casters, low, high);
    }
    detail::ShadowUpdate update;
    const int size = std::clamp(_lighting.shadowMapSize, 256, 4096);
    // A failed update switches shadows off in the renderer's own lighting, so later frames return
    // at the first test instead of failing again.
    if (!_parts->shadowMap.Update(*_device, casters, _lighting.lightDirection, low, high, size, update)) {
        _lighting.shadows = false;
        return;
    }
    _parts->shadowReady = true;
    _stats.shadowRedrawn = update.redrawn;
    _stats.shadowDrawCalls = update.drawCalls;
    drawCalls += update.drawCalls;
}

// The order makes the picture: solid meshes lay down depth, the sea covers the background
// unblended, things below the surface blend over it, and then water, translucent meshes and
// particles blend on top. Each pass depends on the depth, blend and culling state set just before
// it.
void SceneRenderer::DrawPasses(const FrameView& frame, int& drawCalls) {
    const std::optional<detail::WaterLook>& water = _parts->batches.Water();
    // Under a sea that reaches the horizon the background is its deep water, seen through the surface.
    if (_lighting.sky && water && water->toHorizon) {
        glClearColor(water->deepColor.r, water->deepColor.g, water->deepColor.b, 1.0f);
    }
    // The clear waits until here because its colour depends on the water that was collected.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (_lighting.sky) {
        DrawSky(frame, drawCalls);
    }
    // The sky switches depth testing and writing off, so both are set again for the meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    SetLitUniforms(frame);
    glActiveTexture(GL_TEXTURE0);
    // Unit 0 holds the shadow map and unit 1 the shore map, matching the sampler numbers in
    // `SetLitUniforms`.
    glBindTexture(GL_TEXTURE_2D, _parts->shadowReady ? _parts->shadowMap.Texture() : 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _parts->shoreMap.Texture());
    glActiveTexture(GL_TEXTURE0);

    const detail::LitProgram& mesh = _parts->programs.mesh;
    const detail::LitProgram& sea = _parts->programs.water;
    // Solid meshes are closed, so faces turned away are hidden behind front faces: skipping them
    // halves the triangles a software rasteriser sets up.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // `SetLitUniforms` leaves the water program in use, so the mesh program must be chosen again
    // before drawing.
    mesh.program.Use();
    DrawBatches(Pass::Opaque, drawCalls);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // The sea writes no depth, so what lies below it can still be drawn over it.
    glDepthMask(GL_FALSE);
    sea.program.Use();
    // Uniforms keep their value in the program, so this flag is lowered again after the pass; the
    // water pass below uses the same program.
    glUniform1f(sea.overDeep, 1.0f);
    DrawBatches(Pass::Sea, drawCalls);
    glUniform1f(sea.overDeep, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    // Depth writes return for this pass, so underwater meshes hide one another correctly; solid
    // meshes drawn earlier still hide them.
    glDepthMask(GL_TRUE);
    mesh.program.Use();
    glUniform1f(mesh.underwater, 1.0f);
    DrawBatches(Pass::Underwater, drawCalls);
    glUniform1f(mesh.underwater, 0.0f);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // From here on surfaces are tested against depth but do not write it, so one blended surface
    // does not cut out another behind it.
    glDepthMask(GL_FALSE);
    sea.program.Use();
    DrawBatches(Pass::Water, drawCalls);
    mesh.program.Use();
    DrawBatches(Pass::Translucent, drawCalls);
    std::vector<detail::Billboard>& billboards = _parts->batches.Billboards();
    drawCalls += _parts->billboards.Draw(billboards, frame.viewProjection, frame.view, frame.desaturate);
    _stats.particles = static_cast<int>(billboards.size());

    // Puts writes, blending, winding and bindings back, so that whatever draws next does not
    // inherit the last pass's settings.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void SceneRenderer::DrawSky(const FrameView& frame, int& drawCalls) {
    const std::optional<detail::WaterLook>& water = _parts->batches.Water();
    // Over a sea that reaches the horizon only the sky above it (and a band below, where the sea
    // ends in the haze) needs drawing: the rest is covered, and was cleared to the deep colour.
    float bottom = -1.0f;
    const bool sea = water && water->toHorizon;
    if (sea) {
        glm::vec3 level(_parts->cameraForward.x, 0.0f, _parts->cameraForward.z);
        // Looking straight up or down leaves no level direction, and normalising a zero vector
        // would give NaN, so a fixed one is used.
        if (glm::length(level) < 1e-4f) {
            level = glm::vec3(0.0f, 0.0f, 1.0f);
        }
        // A point 10000 units ahead at the camera's own height lands practically on the horizon.
        const glm::vec4 far =
            frame.viewProjection * glm::vec4(_parts->cameraPosition + glm::normalize(level) * 1e4f, 1.0f);
        // The horizon's height on the screen, lowered by 4% of the picture's height: a horizon at
        // 0.2 gives 0.12. A point behind the camera has no usable height, so the sky then fills
        // the screen.
        bottom = far.w > 0.0f ? far.y / far.w - 0.08f : -1.0f;
        // The horizon lies above the picture, so the deep colour from the clear is all the
        // background needed.
        if (bottom >= 1.0f) {
            return;
        }
        bottom = std::max(bottom, -1.0f);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const detail::SkyProgram& sky = _parts->programs.sky;
    sky.program.Use();
    // Inverts the shaken matrix, so the sky moves together with the meshes.
    const glm::mat4 inverse = glm::inverse(frame.viewProjection);
    glUniformMatrix4fv(sky.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(sky.cameraPosition, 1, glm::value_ptr(_parts->cameraPosition));
    glUniform3fv(sky.horizonColor, 1, glm::value_ptr(_lighting.horizonColor));
    glUniform3fv(sky.zenithColor, 1, glm::value_ptr(_lighting.zenithColor));
    glUniform3fv(sky.deepColor, 1, glm::value_ptr(water ? water->deepColor : _lighting.horizonColor));
    glUniform1f(sky.sea, sea ? 1.0f : 0.0f);
    glUniform1f(sky.bottom, bottom);
    glUniform1f(sky.desaturate, frame.desaturate);
    glBindVertexArray(_parts->emptyArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls;
}

// Fills both lit programs with the values shared by the whole frame. The passes afterwards change
// only `takesShadow`, `waveHeight`, `underwater` and `overDeep`, so this must run before the first
// of them.
void SceneRenderer::SetLitUniforms(const FrameView& frame) {
    const std::optional<detail::WaterLook>& water = _parts->batches.Water();
    // Without water the programs still need a value for each water uniform, or they would keep
    // those of an earlier frame.
    const detail::WaterLook none{.level = 0.0f, .opacity = 0.0f};
    const detail::WaterLook& look = water ? *water : none;
    const detail::ShadowMap& shadowMap = _parts->shadowMap;
    const bool shadowed = _parts->shadowReady;
    const float texelWorld = shadowed ? shadowMap.TexelWorld() : 0.0f;
    // Turned round to point towards the light. The light direction must not have zero length, as
    // it is normalised here.
    const glm::vec3 toLight = -glm::normalize(_lighting.lightDirection);
    for (const detail::LitProgram* lit : {&_parts->programs.mesh, &_parts->programs.water}) {
        lit->program.Use();
        glUniform3fv(lit->lightDirection, 1, glm::value_ptr(toLight));
        glUniform3fv(lit->lightColor, 1, glm::value_ptr(_lighting.lightColor));
        glUniform3fv(lit->skyColor, 1, glm::value_ptr(_lighting.skyColor));
        glUniform3fv(lit->groundColor, 1, glm::value_ptr(_lighting.groundColor));
        glUniform3fv(lit->cameraPosition, 1, glm::value_ptr(_parts->cameraPosition));
        glUniform3fv(lit->fogColor, 1, glm::value_ptr(_lighting.horizonColor));
        glUniform1f(lit->fogStart, _lighting.fogStart);
        glUniform1f(lit->fogDensity, std::max(_lighting.fogDensity, 0.0f));
        glUniform3fv(lit->horizonColor, 1, glm::value_ptr(_lighting.horizonColor));
        glUniform3fv(lit->zenithColor, 1, glm::value_ptr(_lighting.zenithColor));
        glUniform1i(lit->shadowMap, 0);
        glUniformMatrix4fv(lit->viewProjection, 1, GL_FALSE, glm::value_ptr(frame.viewProjection));
        glUniformMatrix4fv(lit->lightViewProjection, 1, GL_FALSE,
                           glm::value_ptr(shadowMap.LightViewProjection()));
        // One texel as a fraction of the map, so 1/2048 for a map of 2048; 0 when there is no
        // shadow map this frame.
        glUniform1f(lit->shadowTexel, shadowed ? 1.0f / static_cast<float>(shadowMap.Size()) : 0.0f);
        // One and a half texels in world units: texels of 0.02 give a shift of 0.03.
        glUniform1f(lit->shadowNormalShift, 1.5f * texelWorld);
        glUniform1f(lit->time, frame.time);
        glUniform1f(lit->desaturate, frame.desaturate);
        glUniform1f(lit->waterLevel, look.level);
        glUniform1f(lit->clarity, look.clarity);
        glUniform3fv(lit->shallowColor, 1, glm::value_ptr(look.shallowColor));
        glUniform1f(lit->shallowWidth, look.shallowWidth);
        glUniform3fv(lit->deepColor, 1, glm::value_ptr(look.deepColor));
        glUniform1i(lit->shoreMap, 1);
        glUniform4fv(lit->shoreRegion, 1, glm::value_ptr(_parts->shoreMap.Region()));
        glUniform1f(lit->shoreRange, _parts->shoreMap.Range());
        glUniform1f(lit->surfaceOpacity, look.opacity);
        glUniform1f(lit->underwater, 0.0f);
        glUniform1f(lit->overDeep, 0.0f);
    }
}

// Draws the runs of one pass and skips the rest. The caller must already have the matching program
// in use, water for `Water` and `Sea` and mesh otherwise, because `glUniform1f` writes to the
// program in use.
void SceneRenderer::DrawBatches(Pass pass, int& drawCalls) {
    const bool water = pass == Pass::Water || pass == Pass::Sea;
    const detail::LitProgram& lit = water ? _parts->programs.water : _parts->programs.mesh;
    for (const detail::DrawRun& run : _parts->batches.Runs()) {
        const detail::BatchKey& key = *run.key;
        if (key.pass != pass) {
            continue;
        }
        const GLuint array = _device->VertexArrayFor(key.mesh, key.source, key.colorMesh);
        const GlGraphicsDevice::MeshBuffers* buffers = _device->Find(key.mesh);
        // A mesh without buffers on the device is left out and counts towards neither total.
        if (array == 0 || buffers == nullptr) {
            continue;
        }
        glUniform1f(lit.takesShadow, key.takesShadow && _parts->shadowReady ? 1.0f : 0.0f);
        glUniform1f(lit.waveHeight, key.waveHeight);
        // A run is a stretch of the shared instance buffer: first 100 with count 40 draws
        // instances 100 to 139 in one call.
        detail::Submit({array, buffers->indexCount, _device->InstanceBuffer(), detail::InstanceLayout::Mesh,
                        run.first, run.count, key.mirrored});
        ++drawCalls;
        ++_stats.batches;
    }
}

} // namespace Render
