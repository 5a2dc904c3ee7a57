#pragma once

#include "render/frame_stats.hpp"
#include "render/gl_graphics_device.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <utility>

namespace Engine {
class Camera;
class Scene;
} // namespace Engine

namespace Render {

class SceneFeedback;

namespace detail {
enum class Pass;
} // namespace detail

/// The light and the look of the 3D scene.
///
/// The defaults keep authored colours recognisable: the lit top of an object shows about 10%
/// brighter than its colour, a side turned from the sun 40% darker, and a soft shoulder bends what
/// would pass white back below it, so nothing clips.
struct SceneLighting {
    /// Direction the sunlight travels (downwards), need not be unit length: from 50 degrees up and to
    /// the side.
    glm::vec3 lightDirection{-0.55f, -0.766f, 0.33f};
    glm::vec3 lightColor{0.66f, 0.62f, 0.56f};
    /// Ambient light from above and from below (hemisphere ambient): faces turned to the ground
    /// are darker, so stacked objects stand apart; from below it is the sea's colour.
    glm::vec3 skyColor{0.60f, 0.62f, 0.66f};
    glm::vec3 groundColor{0.44f, 0.52f, 0.55f};
    /// The background where nothing is drawn, when there is no camera or no sky.
    glm::vec3 clearColor{0.62f, 0.80f, 0.93f};
    /// A sky behind everything: a gradient from `horizonColor` to `zenithColor`, and, below the
    /// horizon of a sea that reaches it, the sea's deep colour.
    bool sky = true;
    glm::vec3 horizonColor{0.80f, 0.89f, 0.95f};
    glm::vec3 zenithColor{0.30f, 0.56f, 0.86f};
    /// Distance haze: from `fogStart` world units from the camera on, colours fade into the
    /// horizon's at `fogDensity` per world unit.
    float fogStart = 40.0f;
    float fogDensity = 0.012f;
    /// Shadows from the sunlight (a shadow map); off makes a frame cheaper.
    bool shadows = true;
    /// Shadow map edge in texels, a power of two from 256 to 4096.
    int shadowMapSize = 1024;
    /// The box the shadow map covers (the stage, say); none: the box of everything that casts.
    struct Region {
        glm::vec3 min{0.0f};
        glm::vec3 max{0.0f};
    };
    std::optional<Region> shadowRegion;
};

/// Draws a scene's 3D content with OpenGL: every running `MeshView` with its mesh,
/// water surfaces, particle effects, seen by the scene's camera, with what a `SceneFeedback` adds.
///
/// *Meshes.* Material colour times vertex colours; a view's colour stream replaces
/// the mesh's colours (when it fits, see `MeshView::UsesColourStreamFor`). Lighting is one
/// directional light with diffuse shading, a filtered shadow map and hemisphere ambient, then haze
/// with distance and, below a water surface, the water's deep colour with depth.
///
/// *Detail.* Spheres, capsules, cylinders and cones whose round width covers fewer than 128 pixels of
/// the screen are drawn with coarser meshes of the same shape, below 40 pixels with the coarsest (unless
/// per-vertex stream colours tie them to the full mesh): a software renderer's cost follows the
/// vertex count. Objects sunk so deep that the water hides them are not drawn.
///
/// *Shadows.* The map covers `SceneLighting::shadowRegion`, draws round shapes with their coarsest
/// meshes from positions alone, and is drawn again only where a caster moved (`detail::ShadowMap`).
///
/// *Batching.* Objects are grouped by mesh and colour source; each group is one instanced draw with
/// a per-instance model matrix and colour. Streams whose colours are all equal (as the vertex
/// colouring of stage objects makes them) fold into the instance colour, so recoloured objects
/// batch with the others that share their mesh. Solid objects of several meshes are drawn near to
/// far across their groups, a band of distance at a time, so what they hide is not shaded first.
///
/// *Water.* Mesh views whose object carries a `WaterSurface` are drawn after the solid objects,
/// translucent and animated on real time; one that reaches the horizon is drawn as a sea out to it
/// at the object's height. Translucent materials (alpha below 1) are drawn after the water, without
/// depth writes. Where the still ground below the water's `shore` meets the surface (or lies on it,
/// as a raft does), a thin line of foam hugs it and the shallows lighten the water round it: the
/// ground's footprints are baked into a distance texture when they change, as a stage loads.
///
/// *Particles.* Every playing `ParticleEffect` and the feedback's particles become quads in two
/// draws: those that cover, then those that add light.
///
/// *Camera.* The first running camera of the scene; its screen size is set to the viewport each
/// frame, so its aspect follows the window. The feedback's shake moves the picture, not the camera.
/// Without a camera only the background is drawn.
///
/// *Parts.* Batch collection is `detail::FrameBatches`, the shadow map `detail::ShadowMap` (with its
/// framebuffer and partial-redraw bookkeeping), the programs and their uniform locations
/// `detail::ScenePrograms`; this class draws the passes.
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
    /// Cost: linear in the scene's mesh views and particles; GPU work per batch.
    void Draw(Engine::Scene& scene, glm::ivec2 viewport);

    /// What the last `Draw` did.
    const FrameStats& Stats() const { return _stats; }

    SceneLighting& Lighting() { return _lighting; }

    /// Adds `feedback`'s particles, shake, wobbles and colour to every frame; nullptr removes it.
    void SetFeedback(std::shared_ptr<SceneFeedback> feedback) { _feedback = std::move(feedback); }

private:
    struct Parts;
    /// How the frame is seen, and what every pass takes from that.
    struct FrameView;

    float Advance(double now);
    void Collect(Engine::Scene& scene, const Engine::Camera& camera, glm::ivec2 viewport,
                 const glm::mat4& viewProjection);
    void UpdateShore();
    void UpdateShadows(int& drawCalls);
    void DrawPasses(const FrameView& frame, int& drawCalls);
    void DrawSky(const FrameView& frame, int& drawCalls);
    void SetLitUniforms(const FrameView& frame);
    void DrawBatches(detail::Pass pass, int& drawCalls);

    std::shared_ptr<GlGraphicsDevice> _device;
    SceneLighting _lighting;
    FrameStats _stats;
    std::shared_ptr<SceneFeedback> _feedback;
    // The GL objects and the frame's collections (render/detail/).
    std::unique_ptr<Parts> _parts;
};

} // namespace Render
