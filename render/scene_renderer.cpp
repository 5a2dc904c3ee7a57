#include "render/scene_renderer.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/headless_graphics_device.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/graphics/water_surface.hpp"
#include "engine/util/camera.hpp"
#include "render/detail/gl_program.hpp"
#include "render/detail/instance_layout.hpp"
#include "render/detail/low_detail_primitives.hpp"
#include "render/detail/particle_billboards.hpp"
#include "render/detail/shaders.hpp"
#include "render/detail/shadow_map.hpp"
#include "render/scene_feedback.hpp"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <numbers>

namespace Render {

using detail::Billboard;
using detail::LowDetailPrimitives;
using detail::MeshInstance;
using detail::ShadowCaster;
using ColorSource = GlGraphicsDevice::ColorSource;

namespace {
constexpr int opaquePass = 0;
constexpr int waterPass = 1;
constexpr int translucentPass = 2;
// A sea to the horizon is drawn opaque over its deep colour (blending a whole screen of water is
// what a software renderer spends most on); what lies wholly below it is then drawn over it,
// fading with depth, in its own pass.
constexpr int seaPass = 3;
constexpr int underwaterPass = 4;
// Round shapes narrower than these on the screen are drawn with their coarse and coarsest meshes.
constexpr float lowDetailBelowPixels = 128.0f;
constexpr float lowestDetailBelowPixels = 40.0f;
// Below this many clarity lengths under the surface the water hides an object completely.
constexpr float hiddenBelowClarities = 5.0f;
// Without a region, the shadow map's box is the casters' grown to whole steps of this, so small
// moves do not change the light's view (and with it the whole map).
constexpr float regionStep = 2.0f;

/// The sea out to the horizon: rings round the centre, close together near it (where the shallows
/// and waves show, worked out per vertex) and ever wider out to 700 units, facing up.
std::shared_ptr<Engine::Mesh> BuildSea() {
    constexpr int segments = 48;
    const float radii[] = {0.0f,  2.0f,  4.0f,  6.0f,   8.0f,   11.0f,  14.0f,  18.0f,  23.0f, 30.0f,
                           40.0f, 55.0f, 75.0f, 100.0f, 140.0f, 200.0f, 300.0f, 450.0f, 700.0f};
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<std::uint32_t> indices;
    for (const float radius : radii) {
        for (int s = 0; s < segments; ++s) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(s) / segments;
            positions.emplace_back(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
            normals.emplace_back(0.0f, 1.0f, 0.0f);
        }
    }
    const auto ring = static_cast<std::uint32_t>(segments);
    for (std::uint32_t k = 0; k + 1 < std::size(radii); ++k) {
        for (std::uint32_t s = 0; s < ring; ++s) {
            const std::uint32_t a = k * ring + s, b = k * ring + (s + 1) % ring;
            const std::uint32_t c = a + ring, d = b + ring;
            // Counter-clockwise seen from above.
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    auto mesh = std::make_shared<Engine::Mesh>("sea");
    mesh->SetPositions(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

void SetCommonUniforms(const detail::GlProgram& program, const SceneLighting& lighting,
                       const glm::vec3& camera) {
    const glm::vec3 toLight = -glm::normalize(lighting.lightDirection);
    glUniform3fv(program.Uniform("uLightDirection"), 1, glm::value_ptr(toLight));
    glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(lighting.lightColor));
    glUniform3fv(program.Uniform("uSkyColor"), 1, glm::value_ptr(lighting.skyColor));
    glUniform3fv(program.Uniform("uGroundColor"), 1, glm::value_ptr(lighting.groundColor));
    glUniform3fv(program.Uniform("uCameraPosition"), 1, glm::value_ptr(camera));
    glUniform3fv(program.Uniform("uFogColor"), 1, glm::value_ptr(lighting.horizonColor));
    glUniform1f(program.Uniform("uFogStart"), lighting.fogStart);
    glUniform1f(program.Uniform("uFogDensity"), std::max(lighting.fogDensity, 0.0f));
    glUniform3fv(program.Uniform("uHorizonColor"), 1, glm::value_ptr(lighting.horizonColor));
    glUniform3fv(program.Uniform("uZenithColor"), 1, glm::value_ptr(lighting.zenithColor));
    glUniform1i(program.Uniform("uShadowMap"), 0);
}

} // namespace

struct SceneRenderer::Programs {
    detail::GlProgram mesh;
    detail::GlProgram water;
    detail::GlProgram sky;
    detail::GlProgram particle;
    GLuint particleArray = 0;
    GLuint particleCorners = 0;
    GLuint particleInstances = 0;
    GLuint emptyArray = 0;
    detail::ShadowMap shadowMap;
    bool shadowReady = false;
    std::shared_ptr<Engine::Mesh> sea;
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, 1.0f};
    float time = 0.0f;
    double lastRealTime = -1.0;
    // Screen pixels covered by one world unit at distance one: the projection's vertical scale.
    float pixelsPerUnitAtOne = 1.0f;
};

SceneRenderer::SceneRenderer(std::shared_ptr<GlGraphicsDevice> device, SceneLighting lighting)
    : _device(std::move(device)), _lighting(lighting), _gl(std::make_unique<Programs>()) {
    BW_ASSERT(_device != nullptr, "SceneRenderer needs a graphics device");
    _gl->mesh = detail::GlProgram("mesh", detail::meshVertexShader, detail::meshFragmentShader);
    _gl->water = detail::GlProgram("water", detail::waterVertexShader, detail::waterFragmentShader);
    _gl->sky = detail::GlProgram("sky", detail::skyVertexShader, detail::skyFragmentShader);
    _gl->particle =
        detail::GlProgram("particle", detail::particleVertexShader, detail::particleFragmentShader);
    _gl->sea = BuildSea();

    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &_gl->particleArray);
    glBindVertexArray(_gl->particleArray);
    glGenBuffers(1, &_gl->particleCorners);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->particleCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &_gl->particleInstances);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->particleInstances);
    const auto instanceAttribute = [](GLuint index, GLint components, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              reinterpret_cast<const void*>(offset));
        glVertexAttribDivisor(index, 1);
    };
    instanceAttribute(1, 4, offsetof(Billboard, center));
    instanceAttribute(2, 4, offsetof(Billboard, color));
    instanceAttribute(3, 4, offsetof(Billboard, shape));
    glGenVertexArrays(1, &_gl->emptyArray);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    _gl->mesh.Destroy();
    _gl->water.Destroy();
    _gl->sky.Destroy();
    _gl->particle.Destroy();
    glDeleteVertexArrays(1, &_gl->particleArray);
    glDeleteVertexArrays(1, &_gl->emptyArray);
    glDeleteBuffers(1, &_gl->particleCorners);
    glDeleteBuffers(1, &_gl->particleInstances);
    _gl->shadowMap.Destroy();
    for (const auto& [source, handle] : _adopted) {
        _device->ReleaseMesh(handle);
    }
}

Engine::DeviceMeshHandle SceneRenderer::HandleOf(const Engine::Mesh& mesh) {
    if (mesh.IsReadable()) {
        return mesh.EnsureOnDevice();
    }
    const Engine::GraphicsDevice* owner = mesh.Device().get();
    if (owner == _device.get()) {
        return mesh.DeviceHandle();
    }
    // A mesh uploaded (and freed) while the headless device was current: that device keeps the
    // data, so it can still be put on this one.
    const auto* headless = dynamic_cast<const Engine::HeadlessGraphicsDevice*>(owner);
    if (headless == nullptr) {
        return 0;
    }
    const auto key = std::make_pair(owner, mesh.DeviceHandle());
    if (const auto found = _adopted.find(key); found != _adopted.end()) {
        return found->second;
    }
    const auto* record = headless->Find(mesh.DeviceHandle());
    if (record == nullptr || record->released) {
        return 0;
    }
    const Engine::DeviceMeshHandle handle = _device->UploadMesh(record->name, record->data);
    _adopted.emplace(key, handle);
    return handle;
}

void SceneRenderer::SweepAdopted() {
    for (auto it = _adopted.begin(); it != _adopted.end();) {
        const auto* headless = dynamic_cast<const Engine::HeadlessGraphicsDevice*>(it->first.first);
        const auto* record = headless ? headless->Find(it->first.second) : nullptr;
        if (record == nullptr || record->released) {
            _device->ReleaseMesh(it->second);
            it = _adopted.erase(it);
        } else {
            ++it;
        }
    }
}

float SceneRenderer::PixelsAcross(float radius, const glm::mat4& model) const {
    const float distance = glm::length(glm::vec3(model[3]) - _gl->cameraPosition);
    if (distance <= radius) {
        return std::numeric_limits<float>::max();
    }
    return 2.0f * radius / distance * _gl->pixelsPerUnitAtOne;
}

float SceneRenderer::RadiusOf(Engine::PrimitiveKind kind, const Engine::Mesh& mesh,
                              Engine::DeviceMeshHandle handle) {
    if (kind != Engine::PrimitiveKind::None) {
        return LowDetailPrimitives::BoundingRadius(kind);
    }
    if (const auto found = _radii.find(handle); found != _radii.end()) {
        return found->second;
    }
    float radius = 1.0f;
    if (mesh.IsReadable()) {
        radius = 0.0f;
        for (const glm::vec3& p : mesh.Positions()) {
            radius = std::max(radius, glm::length(p));
        }
    }
    _radii.emplace(handle, radius);
    return radius;
}

glm::mat4 SceneRenderer::Wobbled(const Engine::SceneObject& object, const glm::mat4& model) const {
    glm::mat4 result = model;
    for (const Engine::SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        if (const auto wobble = _feedback->WobbleOf(*node)) {
            result = glm::translate(glm::mat4(1.0f), wobble->pivot) * glm::mat4_cast(wobble->rotation) *
                     glm::translate(glm::mat4(1.0f), -wobble->pivot) * result;
        }
    }
    return result;
}

void SceneRenderer::Collect(Engine::Scene& scene) {
    for (auto it = _batches.begin(); it != _batches.end();) {
        if (it->second.instances.empty()) {
            it = _batches.erase(it);
        } else {
            it->second.instances.clear();
            ++it;
        }
    }
    _billboards.clear();
    _casters.clear();
    _water.reset();

    const auto views = scene.FindComponents<Engine::MeshView>();
    // The water first: what lies below it is tinted, or not drawn at all when it is hidden.
    for (const Engine::Ref<Engine::MeshView>& view : views) {
        if (!view->IsRunning()) {
            continue;
        }
        const Engine::SceneObject& object = view->GetObject();
        const Engine::Ref<Engine::WaterSurface> surface = object.Find<Engine::WaterSurface>();
        if (!surface && object.Name() != "Water") {
            continue;
        }
        const Engine::WaterSurface defaults;
        const Engine::WaterSurface& settings = surface ? *surface : defaults;
        Water water;
        water.level = object.GetTransform().Position().y;
        water.deepColor = glm::vec3(settings.deepColour.ToVec4());
        water.shallowColor = glm::vec3(settings.shallowColour.ToVec4());
        water.shallowWidth = std::max(settings.shallowWidth, 0.0f);
        water.clarity = std::max(settings.clarity, 0.01f);
        water.toHorizon = settings.reachesHorizon;
        water.opacity = std::clamp(settings.opacity, 0.0f, 1.0f);
        // No shore: one far away, so no foam shows anywhere near.
        water.shore = glm::vec4(1e5f, 1e5f, 1.0f, 1.0f);
        if (const Engine::Ref<Engine::SceneObject> shore = settings.shore) {
            // The box's footprint as drawn: its centre and half its size across x and z.
            const glm::mat4& toWorld = shore->GetTransform().WorldMatrix();
            const glm::vec3 half = 0.5f * (glm::abs(glm::vec3(toWorld[0])) + glm::abs(glm::vec3(toWorld[1])) +
                                           glm::abs(glm::vec3(toWorld[2])));
            water.shore = glm::vec4(toWorld[3].x, toWorld[3].z, half.x, half.z);
        }
        _water = water;
        break;
    }
    const bool wobbles = _feedback && _feedback->AnyWobble();

    for (const Engine::Ref<Engine::MeshView>& view : views) {
        if (!view->IsRunning()) {
            continue;
        }
        Engine::SceneObject& object = view->GetObject();
        const Engine::Mesh* mesh = view->DrawnMesh();
        if (mesh == nullptr || mesh->IndexCount() == 0) {
            continue;
        }
        const Engine::Ref<Engine::WaterSurface> surface = object.Find<Engine::WaterSurface>();
        const bool isWater = surface || object.Name() == "Water";
        glm::mat4 model = object.GetTransform().WorldMatrix();
        if (isWater && surface && surface->reachesHorizon) {
            mesh = _gl->sea.get();
            model = glm::translate(glm::mat4(1.0f), object.GetTransform().Position());
        } else if (wobbles) {
            model = Wobbled(object, model);
        }
        const Engine::PrimitiveKind kind = view->primitive;
        const bool isPrimitive = kind != Engine::PrimitiveKind::None && !view->mesh &&
                                 mesh == Engine::PrimitiveMeshes::Get(kind).get();
        const bool streamColors = view->UsesColourStreamFor(*mesh);
        const Engine::DeviceMeshHandle fullHandle = HandleOf(*mesh);
        if (fullHandle == 0) {
            continue;
        }
        const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                      glm::length(glm::vec3(model[2]))});
        const float radius =
            RadiusOf(isPrimitive ? kind : Engine::PrimitiveKind::None, *mesh, fullHandle) * scale;
        const glm::vec3 centre(model[3]);
        // The highest point of the object: of its box for the built-in shapes (all but the capsule
        // and the cylinder reach half a unit up, those one unit), else of its bounding sphere.
        float top = centre.y + radius;
        if (isPrimitive && kind != Engine::PrimitiveKind::Plane) {
            const float reach =
                kind == Engine::PrimitiveKind::Capsule || kind == Engine::PrimitiveKind::Cylinder ? 1.0f
                                                                                                  : 0.5f;
            const float halfX = 0.5f, halfZ = 0.5f;
            top = centre.y + std::abs(model[0].y) * halfX + std::abs(model[1].y) * reach +
                  std::abs(model[2].y) * halfZ;
        }
        if (!isWater && _water && top < _water->level - hiddenBelowClarities * _water->clarity) {
            continue;
        }
        Engine::DeviceMeshHandle meshHandle = fullHandle;
        if (isPrimitive && !isWater) {
            // How round a shape looks depends on how wide it shows across its axis (its circles
            // are one unit across, in its x and z): that decides how many segments it needs.
            const float across =
                0.5f * std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
            const float pixels = PixelsAcross(across, model);
            const Engine::Mesh* coarse =
                pixels < lowestDetailBelowPixels
                    ? LowDetailPrimitives::Get(kind, LowDetailPrimitives::Level::Coarsest)
                : pixels < lowDetailBelowPixels ? LowDetailPrimitives::Get(kind)
                                                : nullptr;
            if (coarse != nullptr) {
                meshHandle = HandleOf(*coarse);
            }
        }
        const GlGraphicsDevice::MeshBuffers* buffers = _device->Find(meshHandle);
        if (buffers == nullptr) {
            continue;
        }

        BatchKey key;
        key.mesh = meshHandle;
        glm::vec4 color = view->colour.ToVec4();
        const GlGraphicsDevice::MeshBuffers* colors = buffers;
        Engine::DeviceMeshHandle colorHandle = 0;
        if (streamColors) {
            colorHandle = HandleOf(*view->ColourStream());
            colors = _device->Find(colorHandle);
            if (meshHandle != fullHandle && (colors == nullptr || !colors->uniformColor)) {
                // Colours that vary per vertex belong to the full mesh's vertices.
                meshHandle = fullHandle;
                buffers = _device->Find(meshHandle);
                key.mesh = meshHandle;
            }
        }
        if (colors == nullptr) {
            key.source = static_cast<int>(ColorSource::Own);
        } else if (colors->uniformColor) {
            color *= colors->uniformColor->ToVec4();
            key.source = static_cast<int>(ColorSource::None);
        } else if (colors == buffers) {
            key.source = static_cast<int>(ColorSource::Own);
        } else {
            key.source = static_cast<int>(ColorSource::Borrowed);
            key.colorMesh = colorHandle;
        }

        bool castsShadow = false;
        if (isWater) {
            const Engine::WaterSurface defaults;
            const Engine::WaterSurface& settings = surface ? *surface : defaults;
            key.pass = settings.reachesHorizon ? seaPass : waterPass;
            key.waveHeight = settings.waveHeight;
            if (color.a >= 1.0f) {
                color.a = settings.opacity;
            }
        } else {
            key.pass = color.a < 1.0f ? translucentPass : opaquePass;
            if (key.pass == opaquePass && _water && _water->toHorizon && top < _water->level) {
                key.pass = underwaterPass;
            }
            // Below the surface a shadow would fall on nothing that shows it.
            castsShadow = view->castsShadow && key.pass == opaquePass && !(_water && top < _water->level);
        }
        key.takesShadow = view->takesShadow;
        key.mirrored = glm::determinant(glm::mat3(model)) < 0.0f;

        MeshInstance instance;
        instance.model = model;
        instance.color = color;
        instance.normal = glm::inverseTranspose(glm::mat3(instance.model));
        _batches[key].instances.push_back(instance);
        ++_stats.meshObjects;

        if (castsShadow) {
            ShadowCaster caster;
            caster.id = view->InstanceId();
            caster.mesh = fullHandle;
            if (isPrimitive) {
                if (const Engine::Mesh* coarsest =
                        LowDetailPrimitives::Get(kind, LowDetailPrimitives::Level::Coarsest)) {
                    caster.mesh = HandleOf(*coarsest);
                }
            }
            caster.model = model;
            caster.center = centre;
            caster.radius = radius;
            _casters.push_back(caster);
        }
    }

    for (const Engine::Ref<Engine::ParticleEffect>& effect : scene.FindComponents<Engine::ParticleEffect>()) {
        if (effect->IsRunning()) {
            detail::AppendBillboards(*effect, _billboards);
        }
    }
    if (_feedback) {
        _feedback->AppendBillboards(_billboards);
    }
}

void SceneRenderer::UpdateShadows(int& drawCalls) {
    _gl->shadowReady = false;
    if (!_lighting.shadows || _casters.empty()) {
        return;
    }
    glm::vec3 low, high;
    if (_lighting.shadowRegion) {
        low = glm::min(_lighting.shadowRegion->min, _lighting.shadowRegion->max);
        high = glm::max(_lighting.shadowRegion->min, _lighting.shadowRegion->max);
    } else {
        low = glm::vec3(std::numeric_limits<float>::max());
        high = glm::vec3(std::numeric_limits<float>::lowest());
        for (const ShadowCaster& caster : _casters) {
            low = glm::min(low, caster.center - glm::vec3(caster.radius));
            high = glm::max(high, caster.center + glm::vec3(caster.radius));
        }
        low = glm::floor(low / regionStep) * regionStep;
        high = glm::ceil(high / regionStep) * regionStep;
    }
    detail::ShadowUpdate update;
    const int size = std::clamp(_lighting.shadowMapSize, 256, 4096);
    if (!_gl->shadowMap.Update(*_device, _casters, _lighting.lightDirection, low, high, size, update)) {
        _lighting.shadows = false;
        return;
    }
    _gl->shadowReady = true;
    _stats.shadowRedrawn = update.redrawn;
    _stats.shadowDrawCalls = update.drawCalls;
    drawCalls += update.drawCalls;
}

void SceneRenderer::Draw(Engine::Scene& scene, glm::ivec2 viewport) {
    BW_ASSERT(viewport.x > 0 && viewport.y > 0, "SceneRenderer::Draw needs a viewport of positive size");
    BW_ASSERT(Engine::GraphicsDevice::Current() == _device,
              "SceneRenderer::Draw: make the renderer's device the current graphics device first");
    _stats = {};
    int drawCalls = 0;

    Engine::Camera* camera = nullptr;
    for (const Engine::Ref<Engine::Camera>& candidate : scene.FindComponents<Engine::Camera>()) {
        if (candidate->IsRunning()) {
            camera = candidate.Get();
            break;
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glDepthMask(GL_TRUE);
    glClearColor(_lighting.clearColor.r, _lighting.clearColor.g, _lighting.clearColor.b, 1.0f);
    if (camera == nullptr) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    if (camera->ScreenSize() != glm::vec2(viewport)) {
        camera->SetScreenSize(glm::vec2(viewport));
    }

    const double now = scene.Clock().RealTime();
    const float elapsed =
        _gl->lastRealTime < 0.0 ? 0.0f : static_cast<float>(std::clamp(now - _gl->lastRealTime, 0.0, 0.25));
    _gl->lastRealTime = now;
    if (_feedback) {
        _feedback->Advance(elapsed);
    }
    const float desaturate = _feedback ? std::clamp(_feedback->Desaturation(), 0.0f, 1.0f) : 0.0f;

    _gl->cameraPosition = camera->GetTransform().Position();
    _gl->cameraForward = camera->GetTransform().Forward();
    _gl->pixelsPerUnitAtOne =
        static_cast<float>(viewport.y) * 0.5f / std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
    SweepAdopted();
    Collect(scene);

    // All instances of the frame go to the GPU in one upload; each batch draws from its offset.
    std::vector<MeshInstance> all;
    all.reserve(static_cast<std::size_t>(_stats.meshObjects));
    const glm::vec3 eye = _gl->cameraPosition;
    for (auto& [key, batch] : _batches) {
        if (key.pass == opaquePass) {
            // Near objects first: what they hide then fails the depth test before it is shaded.
            std::sort(batch.instances.begin(), batch.instances.end(),
                      [&eye](const MeshInstance& a, const MeshInstance& b) {
                          const glm::vec3 da = glm::vec3(a.model[3]) - eye, db = glm::vec3(b.model[3]) - eye;
                          return glm::dot(da, da) < glm::dot(db, db);
                      });
        }
        batch.offset = all.size() * sizeof(MeshInstance);
        all.insert(all.end(), batch.instances.begin(), batch.instances.end());
    }
    UpdateShadows(drawCalls);
    glBindBuffer(GL_ARRAY_BUFFER, _device->InstanceBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(MeshInstance)), all.data(),
                 GL_STREAM_DRAW);
    // Arrays without colours read this value for the colour attribute.
    glVertexAttrib4f(GlGraphicsDevice::colorAttribute, 1.0f, 1.0f, 1.0f, 1.0f);
    _gl->time = static_cast<float>(now);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);

    const glm::mat4 view = camera->ViewMatrix();
    glm::mat4 projection = camera->ProjectionMatrix();
    if (_feedback) {
        // The shake slides the whole picture, as the lens shift does; taps still meet the camera's rays.
        projection = glm::translate(glm::mat4(1.0f), glm::vec3(_feedback->Shake(), 0.0f)) * projection;
    }
    const glm::mat4 viewProjection = projection * view;
    // Under a sea that reaches the horizon the background is its deep water, seen through the surface.
    if (_lighting.sky && _water && _water->toHorizon) {
        glClearColor(_water->deepColor.r, _water->deepColor.g, _water->deepColor.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (_lighting.sky) {
        DrawSky(viewProjection, desaturate, drawCalls);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);

    const bool shadowed = _gl->shadowReady;
    const float texelWorld = shadowed ? _gl->shadowMap.TexelWorld() : 0.0f;
    for (detail::GlProgram* program : {&_gl->mesh, &_gl->water}) {
        program->Use();
        SetCommonUniforms(*program, _lighting, _gl->cameraPosition);
        glUniformMatrix4fv(program->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(program->Uniform("uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(_gl->shadowMap.LightViewProjection()));
        glUniform1f(program->Uniform("uShadowTexel"),
                    shadowed ? 1.0f / static_cast<float>(_gl->shadowMap.Size()) : 0.0f);
        glUniform1f(program->Uniform("uShadowNormalShift"), 1.5f * texelWorld);
        glUniform1f(program->Uniform("uTime"), _gl->time);
        glUniform1f(program->Uniform("uDesaturate"), desaturate);
        glUniform1f(program->Uniform("uWaterLevel"), _water ? _water->level : 0.0f);
        glUniform1f(program->Uniform("uClarity"), _water ? _water->clarity : 0.0f);
        glUniform3fv(program->Uniform("uShallowColor"), 1,
                     glm::value_ptr(_water ? _water->shallowColor : glm::vec3(0.0f)));
        glUniform1f(program->Uniform("uShallowWidth"), _water ? _water->shallowWidth : 0.0f);
        glUniform3fv(program->Uniform("uDeepColor"), 1,
                     glm::value_ptr(_water ? _water->deepColor : glm::vec3(0.0f)));
        glUniform4fv(program->Uniform("uShore"), 1,
                     glm::value_ptr(_water ? _water->shore : glm::vec4(1e5f, 1e5f, 1.0f, 1.0f)));
        glUniform1f(program->Uniform("uSurfaceOpacity"), _water ? _water->opacity : 0.0f);
        glUniform1f(program->Uniform("uUnderwater"), 0.0f);
        glUniform1f(program->Uniform("uOverDeep"), 0.0f);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowed ? _gl->shadowMap.Texture() : 0);

    // Solid meshes are closed, so faces turned away are hidden behind front faces: skipping them
    // halves the triangles a software rasteriser sets up.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    _gl->mesh.Use();
    DrawBatches(opaquePass, drawCalls);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    // The sea writes no depth, so what lies below it can still be drawn over it.
    glDepthMask(GL_FALSE);
    _gl->water.Use();
    glUniform1f(_gl->water.Uniform("uOverDeep"), 1.0f);
    DrawBatches(seaPass, drawCalls);
    glUniform1f(_gl->water.Uniform("uOverDeep"), 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    _gl->mesh.Use();
    glUniform1f(_gl->mesh.Uniform("uUnderwater"), 1.0f);
    DrawBatches(underwaterPass, drawCalls);
    glUniform1f(_gl->mesh.Uniform("uUnderwater"), 0.0f);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthMask(GL_FALSE);
    _gl->water.Use();
    DrawBatches(waterPass, drawCalls);
    _gl->mesh.Use();
    DrawBatches(translucentPass, drawCalls);
    DrawParticles(viewProjection, view, desaturate, drawCalls);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    _stats.drawCalls = drawCalls;
}

void SceneRenderer::DrawSky(const glm::mat4& viewProjection, float desaturate, int& drawCalls) {
    // Over a sea that reaches the horizon only the sky above it (and a band below, where the sea
    // ends in the haze) needs drawing: the rest is covered, and was cleared to the deep colour.
    float bottom = -1.0f;
    const bool sea = _water && _water->toHorizon;
    if (sea) {
        glm::vec3 level(_gl->cameraForward.x, 0.0f, _gl->cameraForward.z);
        if (glm::length(level) < 1e-4f) {
            level = glm::vec3(0.0f, 0.0f, 1.0f);
        }
        const glm::vec4 far =
            viewProjection * glm::vec4(_gl->cameraPosition + glm::normalize(level) * 1e4f, 1.0f);
        bottom = far.w > 0.0f ? far.y / far.w - 0.08f : -1.0f;
        if (bottom >= 1.0f) {
            return;
        }
        bottom = std::max(bottom, -1.0f);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    _gl->sky.Use();
    const glm::mat4 inverse = glm::inverse(viewProjection);
    glUniformMatrix4fv(_gl->sky.Uniform("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3fv(_gl->sky.Uniform("uCameraPosition"), 1, glm::value_ptr(_gl->cameraPosition));
    glUniform3fv(_gl->sky.Uniform("uHorizonColor"), 1, glm::value_ptr(_lighting.horizonColor));
    glUniform3fv(_gl->sky.Uniform("uZenithColor"), 1, glm::value_ptr(_lighting.zenithColor));
    glUniform3fv(_gl->sky.Uniform("uDeepColor"), 1,
                 glm::value_ptr(_water ? _water->deepColor : _lighting.horizonColor));
    glUniform1f(_gl->sky.Uniform("uSea"), sea ? 1.0f : 0.0f);
    glUniform1f(_gl->sky.Uniform("uBottom"), bottom);
    glUniform1f(_gl->sky.Uniform("uDesaturate"), desaturate);
    glBindVertexArray(_gl->emptyArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCalls;
}

void SceneRenderer::DrawBatches(int pass, int& drawCalls) {
    const bool water = pass == waterPass || pass == seaPass;
    const GLuint program = static_cast<GLuint>(water ? _gl->water.Id() : _gl->mesh.Id());
    const GLint receive = glGetUniformLocation(program, "uTakesShadow");
    const GLint wave = glGetUniformLocation(program, "uWaveHeight");
    for (const auto& [key, batch] : _batches) {
        if (key.pass != pass || batch.instances.empty()) {
            continue;
        }
        const GLuint array =
            _device->VertexArrayFor(key.mesh, static_cast<ColorSource>(key.source), key.colorMesh);
        const GlGraphicsDevice::MeshBuffers* buffers = _device->Find(key.mesh);
        if (array == 0 || buffers == nullptr) {
            continue;
        }
        glUniform1f(receive, key.takesShadow && _gl->shadowReady ? 1.0f : 0.0f);
        glUniform1f(wave, key.waveHeight);
        glFrontFace(key.mirrored ? GL_CW : GL_CCW);
        glBindVertexArray(array);
        glBindBuffer(GL_ARRAY_BUFFER, _device->InstanceBuffer());
        detail::InstanceLayout::Point(GlGraphicsDevice::firstInstanceAttribute, batch.offset);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(buffers->indexCount), GL_UNSIGNED_INT,
                                nullptr, static_cast<GLsizei>(batch.instances.size()));
        ++drawCalls;
        ++_stats.batches;
    }
}

void SceneRenderer::DrawParticles(const glm::mat4& viewProjection, const glm::mat4& view, float desaturate,
                                  int& drawCalls) {
    if (_billboards.empty()) {
        return;
    }
    // Those that cover first, then those that add light over them.
    const auto firstAdding = std::stable_partition(_billboards.begin(), _billboards.end(),
                                                   [](const Billboard& b) { return !b.Adds(); });
    const auto covering = static_cast<GLsizei>(firstAdding - _billboards.begin());
    const auto adding = static_cast<GLsizei>(_billboards.end() - firstAdding);
    // The camera's right and up in world space are the first two rows of the view rotation.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    _gl->particle.Use();
    glUniformMatrix4fv(_gl->particle.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_gl->particle.Uniform("uCameraRight"), 1, glm::value_ptr(right));
    glUniform3fv(_gl->particle.Uniform("uCameraUp"), 1, glm::value_ptr(up));
    glUniform1f(_gl->particle.Uniform("uDesaturate"), desaturate);
    glBindVertexArray(_gl->particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->particleInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_billboards.size() * sizeof(Billboard)),
                 _billboards.data(), GL_STREAM_DRAW);
    const auto point = [](std::size_t first) {
        const std::size_t base = first * sizeof(Billboard);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              reinterpret_cast<const void*>(base + offsetof(Billboard, center)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              reinterpret_cast<const void*>(base + offsetof(Billboard, color)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                              reinterpret_cast<const void*>(base + offsetof(Billboard, shape)));
    };
    if (covering > 0) {
        point(0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, covering);
        ++drawCalls;
    }
    if (adding > 0) {
        point(static_cast<std::size_t>(covering));
        // Glows add light: overlapping particles brighten instead of hiding each other.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, adding);
        ++drawCalls;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _stats.particles = static_cast<int>(_billboards.size());
}

} // namespace Render
