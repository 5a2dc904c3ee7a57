#pragma once

#include "engine/core/ref.hpp"
#include "engine/graphics/graphics_device.hpp"
#include "engine/graphics/primitive_kind.hpp"
#include "render/detail/instance_layout.hpp"
#include "render/detail/particle_billboards.hpp"
#include "render/detail/shadow_map.hpp"
#include "render/detail/shore_map.hpp"
#include "render/detail/water_look.hpp"
#include "render/gl_graphics_device.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Engine {
class Mesh;
class MeshView;
class Scene;
class SceneObject;
class WaterSurface;
} // namespace Engine

namespace Render {
class SceneFeedback;
}

namespace Render::detail {

class DeviceMeshes;

/// The passes of the main picture. Their numbers order the batches (see `BatchKey`), not the
/// passes, which the renderer draws in its own order.
enum class Pass {
    Opaque = 0,
    Water = 1,
    Translucent = 2,
    /// A sea to the horizon is drawn opaque over its deep colour (blending a whole screen of water
    /// is what a software renderer spends most on) ...
    Sea = 3,
    /// ... and what lies wholly below it is then drawn over it, fading with depth.
    Underwater = 4,
};

/// What the objects of one instanced draw share. Batches are kept, and drawn within a pass, in
/// the order of their keys.
struct BatchKey {
    Engine::DeviceMeshHandle mesh = 0;
    GlGraphicsDevice::ColorSource source = GlGraphicsDevice::ColorSource::Own;
    Engine::DeviceMeshHandle colorMesh = 0;
    Pass pass = Pass::Opaque;
    bool takesShadow = true;
    bool mirrored = false; // a negative scale turns the triangles' winding round
    float waveHeight = 0.0f;
    auto operator<=>(const BatchKey&) const = default;
};

struct Batch {
    std::vector<MeshInstance> instances;
};

/// One instanced draw of the frame: `count` instances of one batch, from `first` on in the
/// frame's packed instances (`FrameBatches::Pack`).
struct DrawRun {
    const BatchKey* key = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
};

/// Where the frame is seen from: what the detail of round shapes depends on, and what the camera
/// can see at all.
struct Eye {
    glm::vec3 position{0.0f};
    /// Screen pixels covered by one world unit at distance one: the projection's vertical scale.
    float pixelsPerUnitAtOne = 1.0f;
    /// The six sides of the view (`ViewPlanes`), each `n.xyz . p + n.w >= 0` inside; none: sees all.
    std::optional<std::array<glm::vec4, 6>> planes;

    /// Whether any of a sphere may show. Leans to yes: a sphere on a side's plane shows.
    bool Sees(const glm::vec3& centre, float radius) const;
};

/// The sides of the view of a view-projection matrix, each facing in, of unit normal.
std::array<glm::vec4, 6> ViewPlanes(const glm::mat4& viewProjection);

/// Batch collection: what one frame draws, gathered from a scene. Every running `MeshView` becomes
/// an instance of the batch of its mesh, colour source and pass (see `SceneRenderer` for the rules);
/// the first one whose object carries a `WaterSurface` gives the frame's water; the still ground
/// below its shore that meets the water gives the shore's shapes; the objects that cast shadows
/// become the shadow map's casters; playing particle effects and the feedback's
/// particles become billboards. Touches no GL state beyond uploading meshes on first use.
class FrameBatches {
public:
    explicit FrameBatches(DeviceMeshes& meshes);

    /// Forgets the last frame and collects this one. `feedback` may be nullptr.
    void Collect(Engine::Scene& scene, const Eye& eye, const SceneFeedback* feedback);
    /// Every instance of the frame in one array, run after run (see `Runs`). Valid until the next
    /// `Collect`.
    const std::vector<MeshInstance>& Pack();
    /// The frame's instanced draws, made by `Pack`: one per batch, except that the opaque pass is
    /// drawn near to far across its batches. What lies behind then fails the depth test before it
    /// is shaded, which a batch at a time gives only within each batch: the opaque instances go in
    /// bands of `opaqueBand` by distance, each band drawn as one run per batch it holds, near ones
    /// first within a run. One opaque batch stays one run.
    const std::vector<DrawRun>& Runs() const { return _runs; }

    static constexpr std::size_t opaqueBand = 64;

    const std::map<BatchKey, Batch>& Batches() const { return _batches; }
    const std::optional<WaterLook>& Water() const { return _water; }
    const std::vector<ShadowCaster>& Casters() const { return _casters; }
    /// The footprints of the ground that meets the water, at most `ShoreField::maxShapes`.
    const std::vector<ShoreShape>& Shore() const { return _shore; }
    std::vector<Billboard>& Billboards() { return _billboards; }
    /// Mesh views collected (water included).
    int MeshObjects() const { return _meshObjects; }
    /// Of those, the ones wholly outside the view: they cast shadows but get no draw.
    int OutOfView() const { return _outOfView; }

private:
    struct Seen;

    void BeginFrame(const Eye& eye, const SceneFeedback* feedback);
    void FindWater(const std::vector<Engine::Ref<Engine::MeshView>>& views);
    std::optional<Seen> See(const Engine::MeshView& view, bool wobbles);
    void Add(const Seen& seen);
    Engine::DeviceMeshHandle DetailHandle(const Seen& seen);
    void ChooseColours(const Seen& seen, const GlGraphicsDevice::MeshBuffers* buffers, BatchKey& key,
                       glm::vec4& color);
    bool ChoosePass(const Seen& seen, BatchKey& key, glm::vec4& color) const;
    void AddCaster(const Seen& seen);
    void AddShore(const Seen& seen);
    float PixelsAcross(float radius, const glm::mat4& model) const;
    glm::mat4 Wobbled(const Engine::SceneObject& object, const glm::mat4& model) const;

    DeviceMeshes& _meshes;
    std::shared_ptr<Engine::Mesh> _sea;
    Eye _eye;
    const SceneFeedback* _feedback = nullptr;
    std::map<BatchKey, Batch> _batches;
    /// An opaque instance while the frame's draw order is worked out.
    struct Placed {
        float distance; // squared, from the eye
        std::uint32_t batch;
        std::uint32_t index;
    };
    void PackOpaque();

    std::vector<MeshInstance> _packed;
    std::vector<DrawRun> _runs;
    std::vector<Placed> _placed;
    std::vector<std::pair<const BatchKey*, const Batch*>> _opaque;
    std::optional<WaterLook> _water;
    std::vector<ShadowCaster> _casters;
    std::vector<ShoreShape> _shore;
    std::vector<Billboard> _billboards;
    int _meshObjects = 0;
    int _outOfView = 0;
};

} // namespace Render::detail
