#include "render/scene_renderer.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/headless_graphics_device.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/util/camera.hpp"
#include "render/detail/gl_program.hpp"
#include "render/detail/instance_layout.hpp"
#include "render/detail/low_detail_primitives.hpp"
#include "render/detail/particle_billboards.hpp"
#include "render/detail/shaders.hpp"
#include "render/water_surface.hpp"

#include <algorithm>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace Render {

using detail::Billboard;
using detail::MeshInstance;
using ColorSource = GlGraphicsDevice::ColorSource;

namespace {
constexpr int opaquePass = 0;
constexpr int waterPass = 1;
constexpr int translucentPass = 2;
// Round shapes narrower than this on the screen are drawn with their coarse meshes.
constexpr float lowDetailBelowPixels = 128.0f;
} // namespace

struct SceneRenderer::Programs {
    detail::GlProgram mesh;
    detail::GlProgram water;
    detail::GlProgram shadow;
    detail::GlProgram particle;
    GLuint particleArray = 0;
    GLuint particleCorners = 0;
    GLuint particleInstances = 0;
    GLuint shadowTexture = 0;
    GLuint shadowFramebuffer = 0;
    int shadowSize = 0;
    // What the shadow map was last drawn from: while no caster moves, the map is reused.
    std::uint64_t shadowContent = 0;
    glm::mat4 lightViewProjection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    float time = 0.0f;
    // Screen pixels covered by one world unit at distance one: the projection's vertical scale.
    float pixelsPerUnitAtOne = 1.0f;
};

SceneRenderer::SceneRenderer(std::shared_ptr<GlGraphicsDevice> device, SceneLighting lighting)
    : _device(std::move(device)), _lighting(lighting), _gl(std::make_unique<Programs>()) {
    BW_ASSERT(_device != nullptr, "SceneRenderer needs a graphics device");
    _gl->mesh = detail::GlProgram("mesh", detail::meshVertexShader, detail::meshFragmentShader);
    _gl->water = detail::GlProgram("water", detail::waterVertexShader, detail::waterFragmentShader);
    _gl->shadow = detail::GlProgram("shadow", detail::shadowVertexShader, detail::shadowFragmentShader);
    _gl->particle =
        detail::GlProgram("particle", detail::particleVertexShader, detail::particleFragmentShader);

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
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<const void*>(offsetof(Billboard, center)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<const void*>(offsetof(Billboard, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    _gl->mesh.Destroy();
    _gl->water.Destroy();
    _gl->shadow.Destroy();
    _gl->particle.Destroy();
    glDeleteVertexArrays(1, &_gl->particleArray);
    glDeleteBuffers(1, &_gl->particleCorners);
    glDeleteBuffers(1, &_gl->particleInstances);
    if (_gl->shadowFramebuffer != 0) {
        glDeleteFramebuffers(1, &_gl->shadowFramebuffer);
        glDeleteTextures(1, &_gl->shadowTexture);
    }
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

bool SceneRenderer::ShowsSmall(Engine::PrimitiveKind kind, const glm::mat4& model) const {
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float radius = detail::LowDetailPrimitives::BoundingRadius(kind) * scale;
    const float distance = glm::length(glm::vec3(model[3]) - _gl->cameraPosition);
    if (distance <= radius) {
        return false;
    }
    return 2.0f * radius / distance * _gl->pixelsPerUnitAtOne < lowDetailBelowPixels;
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

    for (const Engine::Ref<Engine::MeshRenderer>& renderer : scene.FindComponents<Engine::MeshRenderer>()) {
        if (!renderer->IsRunning()) {
            continue;
        }
        Engine::SceneObject& object = renderer->GetObject();
        const Engine::Ref<Engine::MeshFilter> filter = object.Find<Engine::MeshFilter>();
        const Engine::Mesh* mesh = filter ? filter->DrawnMesh() : nullptr;
        if (mesh == nullptr || mesh->IndexCount() == 0) {
            continue;
        }
        const glm::mat4& model = object.GetTransform().WorldMatrix();
        const Engine::PrimitiveKind kind = filter->primitive;
        const bool isPrimitive = kind != Engine::PrimitiveKind::None && !filter->mesh &&
                                 mesh == Engine::PrimitiveMeshes::Get(kind).get();
        const bool streamColors = renderer->UsesColourStreamFor(*mesh);
        const Engine::DeviceMeshHandle fullHandle = HandleOf(*mesh);
        Engine::DeviceMeshHandle meshHandle = fullHandle;
        if (isPrimitive && ShowsSmall(kind, model)) {
            if (const Engine::Mesh* coarse = detail::LowDetailPrimitives::Get(kind)) {
                meshHandle = HandleOf(*coarse);
            }
        }
        const GlGraphicsDevice::MeshBuffers* buffers = _device->Find(meshHandle);
        if (buffers == nullptr) {
            continue;
        }

        BatchKey key;
        key.mesh = meshHandle;
        glm::vec4 color = renderer->color.ToVec4();
        const GlGraphicsDevice::MeshBuffers* colors = buffers;
        Engine::DeviceMeshHandle colorHandle = 0;
        if (streamColors) {
            colorHandle = HandleOf(*renderer->ColourStream());
            colors = _device->Find(colorHandle);
            if (meshHandle != fullHandle && (colors == nullptr || !colors->uniformColor)) {
                // Colours that vary per vertex belong to the full mesh's vertices.
                meshHandle = fullHandle;
                buffers = _device->Find(meshHandle);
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

        const Engine::Ref<WaterSurface> water = object.Find<WaterSurface>();
        if (water || object.Name() == "Water") {
            const WaterSurface defaults;
            const WaterSurface& settings = water ? *water : defaults;
            key.pass = waterPass;
            key.waveHeight = settings.waveHeight;
            key.castsShadow = false;
            if (color.a >= 1.0f) {
                color.a = settings.opacity;
            }
        } else {
            key.pass = color.a < 1.0f ? translucentPass : opaquePass;
            key.castsShadow = renderer->castsShadow;
        }
        key.takesShadow = renderer->takesShadow;
        key.mirrored = glm::determinant(glm::mat3(model)) < 0.0f;

        MeshInstance instance;
        instance.model = model;
        instance.color = color;
        instance.normal = glm::inverseTranspose(glm::mat3(instance.model));
        _batches[key].instances.push_back(instance);
        ++_stats.meshObjects;
    }

    for (const Engine::Ref<Engine::ParticleEffect>& effect : scene.FindComponents<Engine::ParticleEffect>()) {
        if (effect->IsRunning()) {
            detail::AppendBillboards(*effect, _billboards);
        }
    }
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
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera == nullptr) {
        return;
    }
    if (camera->ScreenSize() != glm::vec2(viewport)) {
        camera->SetScreenSize(glm::vec2(viewport));
    }

    _gl->cameraPosition = camera->GetTransform().Position();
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
    glBindBuffer(GL_ARRAY_BUFFER, _device->InstanceBuffer());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(MeshInstance)), all.data(),
                 GL_STREAM_DRAW);
    // Arrays without colours read this value for the colour attribute.
    glVertexAttrib4f(GlGraphicsDevice::colorAttribute, 1.0f, 1.0f, 1.0f, 1.0f);

    glm::mat4 lightViewProjection(1.0f);
    DrawShadowMap(drawCalls, lightViewProjection);
    _gl->lightViewProjection = lightViewProjection;
    _gl->time = static_cast<float>(scene.Clock().RealTime());

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, viewport.x, viewport.y);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    const glm::mat4 view = camera->ViewMatrix();
    const glm::mat4 viewProjection = camera->ProjectionMatrix() * view;
    for (detail::GlProgram* program : {&_gl->mesh, &_gl->water}) {
        program->Use();
        const glm::vec3 toLight = -glm::normalize(_lighting.lightDirection);
        glUniformMatrix4fv(program->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
        glUniformMatrix4fv(program->Uniform("uLightViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(_gl->lightViewProjection));
        glUniform3fv(program->Uniform("uLightDirection"), 1, glm::value_ptr(toLight));
        glUniform3fv(program->Uniform("uLightColor"), 1, glm::value_ptr(_lighting.lightColor));
        glUniform3fv(program->Uniform("uSkyColor"), 1, glm::value_ptr(_lighting.skyColor));
        glUniform3fv(program->Uniform("uGroundColor"), 1, glm::value_ptr(_lighting.groundColor));
        glUniform1i(program->Uniform("uShadowMap"), 0);
        glUniform3fv(program->Uniform("uCameraPosition"), 1, glm::value_ptr(_gl->cameraPosition));
        glUniform1f(program->Uniform("uTime"), _gl->time);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _gl->shadowTexture);

    // Solid meshes are closed, so faces turned away are hidden behind front faces: skipping them
    // halves the triangles a software rasteriser sets up.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    _gl->mesh.Use();
    DrawBatches(opaquePass, drawCalls);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    _gl->water.Use();
    DrawBatches(waterPass, drawCalls);
    _gl->mesh.Use();
    DrawBatches(translucentPass, drawCalls);
    DrawParticles(viewProjection, view, drawCalls);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    _stats.drawCalls = drawCalls;
}

void SceneRenderer::DrawBatches(int pass, int& drawCalls) {
    const GLuint program = static_cast<GLuint>(pass == waterPass ? _gl->water.Id() : _gl->mesh.Id());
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
        glUniform1f(receive, key.takesShadow && _gl->shadowSize > 0 ? 1.0f : 0.0f);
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

void SceneRenderer::DrawShadowMap(int& drawCalls, glm::mat4& lightViewProjection) {
    if (!_lighting.shadows) {
        _gl->shadowSize = 0;
        return;
    }
    // The light's view is fitted to the casters' bounding sphere, so the map's texels go where
    // the objects are, whatever the stage's size.
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    bool any = false;
    // FNV-1a over what the map depends on: the casters' meshes and poses, the light, the map size.
    std::uint64_t content = 14695981039346656037ULL;
    const auto mix = [&content](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) {
            content = (content ^ p[i]) * 1099511628211ULL;
        }
    };
    mix(&_lighting.lightDirection, sizeof(_lighting.lightDirection));
    mix(&_lighting.shadowMapSize, sizeof(_lighting.shadowMapSize));
    for (const auto& [key, batch] : _batches) {
        if (!key.castsShadow || key.pass == waterPass) {
            continue;
        }
        mix(&key.mesh, sizeof(key.mesh));
        for (const MeshInstance& instance : batch.instances) {
            mix(&instance.model, sizeof(instance.model));
            const glm::vec3 center(instance.model[3]);
            const float reach = glm::length(glm::vec3(instance.model[0])) +
                                glm::length(glm::vec3(instance.model[1])) +
                                glm::length(glm::vec3(instance.model[2]));
            low = glm::min(low, center - glm::vec3(reach));
            high = glm::max(high, center + glm::vec3(reach));
            any = true;
        }
    }
    if (!any) {
        _gl->shadowSize = 0;
        return;
    }
    const int size = std::clamp(_lighting.shadowMapSize, 256, 4096);
    if (_gl->shadowFramebuffer == 0 || _gl->shadowSize != size) {
        if (_gl->shadowFramebuffer == 0) {
            glGenFramebuffers(1, &_gl->shadowFramebuffer);
            glGenTextures(1, &_gl->shadowTexture);
        }
        glBindTexture(GL_TEXTURE_2D, _gl->shadowTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, _gl->shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _gl->shadowTexture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Engine::Log::Error("shadow map framebuffer is incomplete; drawing without shadows");
            _lighting.shadows = false;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            _gl->shadowSize = 0;
            return;
        }
        _gl->shadowSize = size;
        _gl->shadowContent = 0;
    }
    if (content == _gl->shadowContent) {
        lightViewProjection = _gl->lightViewProjection;
        return;
    }
    _gl->shadowContent = content;

    const glm::vec3 center = (low + high) * 0.5f;
    const float radius = std::max(glm::length(high - low) * 0.5f, 0.01f);
    const glm::vec3 direction = glm::normalize(_lighting.lightDirection);
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(center - direction * radius * 2.0f, center, up);
    const glm::mat4 lightProjection =
        glm::ortho(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
    lightViewProjection = lightProjection * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, _gl->shadowFramebuffer);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Back faces in the map keep lit faces from shadowing themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    _gl->shadow.Use();
    glUniformMatrix4fv(_gl->shadow.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(lightViewProjection));
    for (const auto& [key, batch] : _batches) {
        if (!key.castsShadow || key.pass == waterPass || batch.instances.empty()) {
            continue;
        }
        const GLuint array =
            _device->VertexArrayFor(key.mesh, static_cast<ColorSource>(key.source), key.colorMesh);
        const GlGraphicsDevice::MeshBuffers* buffers = _device->Find(key.mesh);
        if (array == 0 || buffers == nullptr) {
            continue;
        }
        glFrontFace(key.mirrored ? GL_CW : GL_CCW);
        glBindVertexArray(array);
        glBindBuffer(GL_ARRAY_BUFFER, _device->InstanceBuffer());
        detail::InstanceLayout::Point(GlGraphicsDevice::firstInstanceAttribute, batch.offset);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(buffers->indexCount), GL_UNSIGNED_INT,
                                nullptr, static_cast<GLsizei>(batch.instances.size()));
        ++drawCalls;
    }
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void SceneRenderer::DrawParticles(const glm::mat4& viewProjection, const glm::mat4& view, int& drawCalls) {
    if (_billboards.empty()) {
        return;
    }
    // The camera's right and up in world space are the first two rows of the view rotation.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    _gl->particle.Use();
    glUniformMatrix4fv(_gl->particle.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_gl->particle.Uniform("uCameraRight"), 1, glm::value_ptr(right));
    glUniform3fv(_gl->particle.Uniform("uCameraUp"), 1, glm::value_ptr(up));
    glBindVertexArray(_gl->particleArray);
    glBindBuffer(GL_ARRAY_BUFFER, _gl->particleInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_billboards.size() * sizeof(Billboard)),
                 _billboards.data(), GL_STREAM_DRAW);
    // Glows add light: overlapping particles brighten instead of hiding each other.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(_billboards.size()));
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ++drawCalls;
    _stats.particles = static_cast<int>(_billboards.size());
}

} // namespace Render
