#pragma once

#include "engine/graphics/primitive_kind.hpp"
#include "render/frame_stats.hpp"
#include "render/gl_graphics_device.hpp"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {
class Mesh;
class Scene;
} // namespace Engine

namespace Render {

namespace detail {
struct MeshInstance;
struct Billboard;
} // namespace detail

/// The light and the look of the 3D scene.
struct SceneLighting {
    /// Direction the sunlight travels (downwards), need not be unit length.
    glm::vec3 lightDirection{-0.4f, -1.0f, 0.35f};
    glm::vec3 lightColor{0.85f, 0.82f, 0.75f};
    /// Ambient light from above and from below (hemisphere ambient): faces turned to the ground
    /// are darker, so stacked objects stand apart.
    glm::vec3 skyColor{0.55f, 0.62f, 0.72f};
    glm::vec3 groundColor{0.22f, 0.22f, 0.26f};
    /// The background.
    glm::vec3 clearColor{0.62f, 0.80f, 0.93f};
    /// Shadows from the sunlight (a shadow map); off makes a frame cheaper.
    bool shadows = true;
    /// Shadow map edge in texels, a power of two from 256 to 4096.
    int shadowMapSize = 1024;
};

/// Draws a scene's 3D content with OpenGL: every active mesh renderer with its filter's mesh,
/// water surfaces, particle effects, seen by the scene's camera.
///
/// *Meshes.* Material colour times vertex colours; a renderer's additional vertex stream replaces
/// the mesh's colours (when it fits, see `MeshView::UsesColourStreamFor`). Lighting is one
/// directional light with diffuse shading, a shadow map and hemisphere ambient.
///
/// *Detail.* Spheres, capsules, cylinders and cones that cover fewer than 48 pixels of the screen are
/// drawn with coarser meshes of the same shape (unless per-vertex stream colours tie them to the full
/// mesh): a software renderer's cost follows the vertex count.
///
/// *Batching.* Objects are grouped by mesh and colour source; each group is one instanced draw with
/// a per-instance model matrix and colour. Streams whose colours are all equal (as the vertex
/// colouring of stage objects makes them) fold into the instance colour, so recoloured objects
/// batch with the others that share their mesh.
///
/// *Water.* Mesh renderers whose object carries a `WaterSurface`, or is named "Water", are drawn
/// after the solid objects, translucent and animated on real time. Translucent materials (alpha
/// below 1) are drawn after the water, without depth writes.
///
/// *Particles.* Every playing `ParticleEffect` becomes camera-facing quads, all in one draw.
///
/// *Camera.* The first active camera of the scene; its screen size is set to the viewport each
/// frame, so its aspect follows the window. Without a camera only the background is drawn.
///
/// @warning Needs the OpenGL context current for its whole life, including destruction; its
/// device must be the current graphics device while drawing (checked), so that meshes upload to it.
class SceneRenderer {
public:
    explicit SceneRenderer(std::shared_ptr<GlGraphicsDevice> device, SceneLighting lighting = {});
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Clears the viewport and draws the scene into the bound framebuffer.
    /// @param viewport pixels, both > 0 (checked).
    /// Cost: linear in the scene's mesh renderers and particles; GPU work per batch.
    void Draw(Engine::Scene& scene, glm::ivec2 viewport);

    /// What the last `Draw` did.
    const FrameStats& Stats() const { return _stats; }

    SceneLighting& Lighting() { return _lighting; }

private:
    struct BatchKey {
        Engine::DeviceMeshHandle mesh = 0;
        int source = 0;
        Engine::DeviceMeshHandle colorMesh = 0;
        int pass = 0; // 0 opaque, 1 water, 2 translucent
        bool castsShadow = true;
        bool takesShadow = true;
        bool mirrored = false; // a negative scale turns the triangles' winding round
        float waveHeight = 0.0f;
        auto operator<=>(const BatchKey&) const = default;
    };
    struct Batch {
        std::vector<detail::MeshInstance> instances;
        std::size_t offset = 0;
    };

    Engine::DeviceMeshHandle HandleOf(const Engine::Mesh& mesh);
    bool ShowsSmall(Engine::PrimitiveKind kind, const glm::mat4& model) const;
    void Collect(Engine::Scene& scene);
    void DrawShadowMap(int& drawCalls, glm::mat4& lightViewProjection);
    void DrawBatches(int pass, int& drawCalls);
    void DrawParticles(const glm::mat4& viewProjection, const glm::mat4& view, int& drawCalls);
    void SweepAdopted();

    std::shared_ptr<GlGraphicsDevice> _device;
    SceneLighting _lighting;
    FrameStats _stats;
    std::map<BatchKey, Batch> _batches;
    std::vector<detail::Billboard> _billboards;
    // Meshes whose data went to the headless device before this renderer's device was current
    // (streams released right after upload): copies on this device, by the headless handle.
    std::map<std::pair<const Engine::GraphicsDevice*, Engine::DeviceMeshHandle>, Engine::DeviceMeshHandle>
        _adopted;
    struct Programs;
    std::unique_ptr<Programs> _gl;
};

} // namespace Render
