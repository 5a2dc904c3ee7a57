#include "render/detail/frame_batches.hpp"

#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/graphics/water_surface.hpp"
#include "render/detail/device_meshes.hpp"
#include "render/detail/low_detail_primitives.hpp"
#include "render/scene_feedback.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace Render::detail {
namespace {

using ColorSource = GlGraphicsDevice::ColorSource;

// Round shapes narrower than these on the screen are drawn with their coarse and coarsest meshes.
constexpr float lowDetailBelowPixels = 128.0f;
constexpr float lowestDetailBelowPixels = 40.0f;
// Below this many clarity lengths under the surface the water hides an object completely.
constexpr float hiddenBelowClarities = 5.0f;

} // namespace

/// One running mesh view as this frame sees it.
struct FrameBatches::Seen {
    const Engine::MeshView* view = nullptr;
    /// The mesh drawn: the view's, or the sea for a surface that reaches the horizon.
    const Engine::Mesh* mesh = nullptr;
    /// The object's water surface, for water; nullptr for everything else.
    const Engine::WaterSurface* surface = nullptr;
    glm::mat4 model{1.0f};
    Engine::PrimitiveKind kind = Engine::PrimitiveKind::None;
    /// Drawn with the shared mesh of a built-in shape, so coarser meshes of it can stand in.
    bool isPrimitive = false;
    Engine::DeviceMeshHandle fullHandle = 0;
    /// A sphere that holds it, world units, and its highest point.
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
    float top = 0.0f;
    /// The sphere is worked out from the shape or its vertices, not guessed (a mesh only ever seen
    /// with its data on the device gets a unit radius): only then can the view leave it out.
    bool boundKnown = false;
};

namespace {

// The highest point of the object: of its box for the built-in shapes (all but the capsule and
// the cylinder reach half a unit up, those one unit), else of its bounding sphere.
float TopOf(const glm::mat4& model, Engine::PrimitiveKind kind, bool isPrimitive, float centreY,
            float radius) {
    if (!isPrimitive || kind == Engine::PrimitiveKind::Plane) {
        return centreY + radius;
    }
    const float reach =
        kind == Engine::PrimitiveKind::Capsule || kind == Engine::PrimitiveKind::Cylinder ? 1.0f : 0.5f;
    const float halfX = 0.5f, halfZ = 0.5f;
    return centreY + std::abs(model[0].y) * halfX + std::abs(model[1].y) * reach +
           std::abs(model[2].y) * halfZ;
}

} // namespace

std::array<glm::vec4, 6> ViewPlanes(const glm::mat4& viewProjection) {
    const glm::mat4 t = glm::transpose(viewProjection);
    std::array<glm::vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                       t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& plane : planes) {
        const float length = glm::length(glm::vec3(plane));
        plane = length > 0.0f ? plane / length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    }
    return planes;
}

bool Eye::Sees(const glm::vec3& centre, float radius) const {
    if (!planes) {
        return true;
    }
    // A little more than the sphere, so rounding in the planes never drops what shows at an edge.
    const float reach = radius * 1.01f + 1e-3f;
    for (const glm::vec4& plane : *planes) {
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -reach) {
            return false;
        }
    }
    return true;
}

FrameBatches::FrameBatches(DeviceMeshes& meshes) : _meshes(meshes), _sea(BuildSeaMesh()) {}

void FrameBatches::Collect(Engine::Scene& scene, const Eye& eye, const SceneFeedback* feedback) {
    BeginFrame(eye, feedback);
    const auto views = scene.FindComponents<Engine::MeshView>();
    // The water first: what lies below it is tinted, or not drawn at all when it is hidden.
    FindWater(views);
    const bool wobbles = feedback && feedback->AnyWobble();
    for (const Engine::Ref<Engine::MeshView>& view : views) {
        if (const std::optional<Seen> seen = See(*view, wobbles)) {
            Add(*seen);
        }
    }
    for (const Engine::Ref<Engine::ParticleEffect>& effect : scene.FindComponents<Engine::ParticleEffect>()) {
        if (effect->IsRunning()) {
            AppendBillboards(*effect, _billboards);
        }
    }
    if (feedback) {
        feedback->AppendBillboards(_billboards);
    }
}

void FrameBatches::BeginFrame(const Eye& eye, const SceneFeedback* feedback) {
    // Batches live on while they are drawn, so their instance arrays keep their room.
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
    _shore.clear();
    _water.reset();
    _meshObjects = 0;
    _outOfView = 0;
    _eye = eye;
    _feedback = feedback;
}

void FrameBatches::FindWater(const std::vector<Engine::Ref<Engine::MeshView>>& views) {
    for (const Engine::Ref<Engine::MeshView>& view : views) {
        if (!view->IsRunning()) {
            continue;
        }
        const Engine::SceneObject& object = view->GetObject();
        if (const Engine::Ref<Engine::WaterSurface> surface = object.Find<Engine::WaterSurface>()) {
            _water = WaterLook::Of(object, *surface);
            return;
        }
    }
}

std::optional<FrameBatches::Seen> FrameBatches::See(const Engine::MeshView& view, bool wobbles) {
    if (!view.IsRunning()) {
        return std::nullopt;
    }
    Seen seen;
    seen.view = &view;
    seen.mesh = view.DrawnMesh();
    if (seen.mesh == nullptr || seen.mesh->IndexCount() == 0) {
        return std::nullopt;
    }
    const Engine::SceneObject& object = view.GetObject();
    seen.surface = object.Find<Engine::WaterSurface>().Get();
    seen.model = object.GetTransform().WorldMatrix();
    if (seen.surface != nullptr && seen.surface->reachesHorizon) {
        seen.mesh = _sea.get();
        seen.model = glm::translate(glm::mat4(1.0f), object.GetTransform().Position());
    } else if (wobbles) {
        seen.model = Wobbled(object, seen.model);
    }
    seen.kind = view.primitive;
    seen.isPrimitive = seen.kind != Engine::PrimitiveKind::None && !view.mesh &&
                       seen.mesh == Engine::PrimitiveMeshes::Get(seen.kind).get();
    seen.fullHandle = _meshes.HandleOf(*seen.mesh);
    if (seen.fullHandle == 0) {
        return std::nullopt;
    }
    const glm::mat4& model = seen.model;
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const std::optional<float> radius = _meshes.KnownRadiusOf(
        seen.isPrimitive ? seen.kind : Engine::PrimitiveKind::None, *seen.mesh, seen.fullHandle);
    seen.boundKnown = radius.has_value();
    seen.radius = radius.value_or(1.0f) * scale;
    seen.centre = glm::vec3(model[3]);
    seen.top = TopOf(model, seen.kind, seen.isPrimitive, seen.centre.y, seen.radius);
    return seen;
}

void FrameBatches::Add(const Seen& seen) {
    if (seen.surface == nullptr && _water &&
        seen.top < _water->level - hiddenBelowClarities * _water->clarity) {
        return;
    }
    BatchKey key;
    key.mesh = DetailHandle(seen);
    const GlGraphicsDevice::MeshBuffers* buffers = _meshes.Device().Find(key.mesh);
    if (buffers == nullptr) {
        return;
    }
    glm::vec4 color = seen.view->colour.ToVec4();
    ChooseColours(seen, buffers, key, color);
    const bool castsShadow = ChoosePass(seen, key, color);
    key.takesShadow = seen.view->takesShadow;
    key.mirrored = glm::determinant(glm::mat3(seen.model)) < 0.0f;

    ++_meshObjects;
    // Water is left to its own pass: the sea follows the camera and its waves rise off its plane.
    if (seen.surface != nullptr || !seen.boundKnown || _eye.Sees(seen.centre, seen.radius)) {
        MeshInstance instance;
        instance.model = seen.model;
        instance.color = color;
        instance.normal = glm::inverseTranspose(glm::mat3(instance.model));
        _batches[key].instances.push_back(instance);
    } else {
        ++_outOfView;
    }
    if (castsShadow) {
        AddCaster(seen);
    }
    if (key.pass == Pass::Opaque && _water && _water->shoreRoot != nullptr) {
        AddShore(seen);
    }
}

Engine::DeviceMeshHandle FrameBatches::DetailHandle(const Seen& seen) {
    if (!seen.isPrimitive || seen.surface != nullptr) {
        return seen.fullHandle;
    }
    // How round a shape looks depends on how wide it shows across its axis (its circles are one
    // unit across, in its x and z): that decides how many segments it needs.
    const glm::mat4& model = seen.model;
    const float across = 0.5f * std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
    const float pixels = PixelsAcross(across, model);
    const Engine::Mesh* coarse =
        pixels < lowestDetailBelowPixels
            ? LowDetailPrimitives::Get(seen.kind, LowDetailPrimitives::Level::Coarsest)
        : pixels < lowDetailBelowPixels ? LowDetailPrimitives::Get(seen.kind)
                                        : nullptr;
    return coarse != nullptr ? _meshes.HandleOf(*coarse) : seen.fullHandle;
}

void FrameBatches::ChooseColours(const Seen& seen, const GlGraphicsDevice::MeshBuffers* buffers,
                                 BatchKey& key, glm::vec4& color) {
    const GlGraphicsDevice& device = _meshes.Device();
    const GlGraphicsDevice::MeshBuffers* colors = buffers;
    Engine::DeviceMeshHandle colorHandle = 0;
    if (seen.view->UsesColourStreamFor(*seen.mesh)) {
        colorHandle = _meshes.HandleOf(*seen.view->ColourStream());
        colors = device.Find(colorHandle);
        if (key.mesh != seen.fullHandle && (colors == nullptr || !colors->uniformColor)) {
            // Colours that vary per vertex belong to the full mesh's vertices.
            key.mesh = seen.fullHandle;
            buffers = device.Find(key.mesh);
        }
    }
    // Flat colours fold into the instance colour, so the object batches with the others of its mesh.
    if (colors == nullptr) {
        key.source = ColorSource::Own;
    } else if (colors->uniformColor) {
        color *= colors->uniformColor->ToVec4();
        key.source = ColorSource::None;
    } else if (colors == buffers) {
        key.source = ColorSource::Own;
    } else {
        key.source = ColorSource::Borrowed;
        key.colorMesh = colorHandle;
    }
}

bool FrameBatches::ChoosePass(const Seen& seen, BatchKey& key, glm::vec4& color) const {
    if (seen.surface != nullptr) {
        key.pass = seen.surface->reachesHorizon ? Pass::Sea : Pass::Water;
        key.waveHeight = seen.surface->waveHeight;
        if (color.a >= 1.0f) {
            color.a = seen.surface->opacity;
        }
        return false;
    }
    key.pass = color.a < 1.0f ? Pass::Translucent : Pass::Opaque;
    const bool belowSurface = _water && seen.top < _water->level;
    if (key.pass == Pass::Opaque && belowSurface && _water->toHorizon) {
        key.pass = Pass::Underwater;
    }
    // Below the surface a shadow would fall on nothing that shows it.
    return seen.view->castsShadow && key.pass == Pass::Opaque && !belowSurface;
}

void FrameBatches::AddCaster(const Seen& seen) {
    ShadowCaster caster;
    caster.id = seen.view->InstanceId();
    // The map's soft edges hide the facets of the coarsest mesh.
    caster.mesh = seen.fullHandle;
    if (seen.isPrimitive) {
        if (const Engine::Mesh* coarsest =
                LowDetailPrimitives::Get(seen.kind, LowDetailPrimitives::Level::Coarsest)) {
            caster.mesh = _meshes.HandleOf(*coarsest);
        }
    }
    caster.model = seen.model;
    caster.center = seen.centre;
    caster.radius = seen.radius;
    _casters.push_back(caster);
}

void FrameBatches::AddShore(const Seen& seen) {
    if (_shore.size() >= ShoreField::maxShapes) {
        return;
    }
    const Engine::SceneObject& object = seen.view->GetObject();
    // The pose without the feedback's wobble: the shore stays where the ground stands.
    const glm::mat4& model = object.GetTransform().WorldMatrix();
    const Engine::PrimitiveKind kind = seen.isPrimitive ? seen.kind : Engine::PrimitiveKind::None;
    const float radius = seen.isPrimitive ? 0.0f : _meshes.RadiusOf(kind, *seen.mesh, seen.fullHandle);
    if (const std::optional<ShoreShape> shape = ShoreShapeOf(model, kind, radius, _water->level)) {
        if (IsStillGroundBelow(object, *_water->shoreRoot)) {
            _shore.push_back(*shape);
        }
    }
}

const std::vector<MeshInstance>& FrameBatches::Pack() {
    _packed.clear();
    _packed.reserve(static_cast<std::size_t>(_meshObjects));
    _runs.clear();
    PackOpaque();
    for (const auto& [key, batch] : _batches) {
        if (key.pass != Pass::Opaque && !batch.instances.empty()) {
            _runs.push_back({&key, _packed.size(), batch.instances.size()});
            _packed.insert(_packed.end(), batch.instances.begin(), batch.instances.end());
        }
    }
    return _packed;
}

void FrameBatches::PackOpaque() {
    _opaque.clear();
    _placed.clear();
    const glm::vec3 eye = _eye.position;
    for (const auto& [key, batch] : _batches) {
        if (key.pass != Pass::Opaque || batch.instances.empty()) {
            continue;
        }
        const auto b = static_cast<std::uint32_t>(_opaque.size());
        _opaque.emplace_back(&key, &batch);
        for (std::size_t i = 0; i < batch.instances.size(); ++i) {
            const glm::vec3 d = glm::vec3(batch.instances[i].model[3]) - eye;
            _placed.push_back({glm::dot(d, d), b, static_cast<std::uint32_t>(i)});
        }
    }
    // Near first; ties in a fixed order, so a still scene draws the same each frame.
    const auto nearer = [](const Placed& a, const Placed& b) {
        return a.distance != b.distance ? a.distance < b.distance
               : a.batch != b.batch     ? a.batch < b.batch
                                        : a.index < b.index;
    };
    std::sort(_placed.begin(), _placed.end(), nearer);
    const bool banded = _opaque.size() > 1;
    if (banded) {
        for (std::size_t from = 0; from < _placed.size(); from += opaqueBand) {
            const auto begin = _placed.begin() + static_cast<std::ptrdiff_t>(from);
            const auto end =
                _placed.begin() + static_cast<std::ptrdiff_t>(std::min(from + opaqueBand, _placed.size()));
            std::sort(begin, end, [&nearer](const Placed& a, const Placed& b) {
                return a.batch != b.batch ? a.batch < b.batch : nearer(a, b);
            });
        }
    }
    for (std::size_t at = 0; at < _placed.size(); ++at) {
        const Placed& placed = _placed[at];
        const bool newBand = banded && at % opaqueBand == 0;
        if (_runs.empty() || newBand || _runs.back().key != _opaque[placed.batch].first) {
            _runs.push_back({_opaque[placed.batch].first, _packed.size(), 0});
        }
        _packed.push_back(_opaque[placed.batch].second->instances[placed.index]);
        ++_runs.back().count;
    }
}

float FrameBatches::PixelsAcross(float radius, const glm::mat4& model) const {
    const float distance = glm::length(glm::vec3(model[3]) - _eye.position);
    if (distance <= radius) {
        return std::numeric_limits<float>::max();
    }
    return 2.0f * radius / distance * _eye.pixelsPerUnitAtOne;
}

glm::mat4 FrameBatches::Wobbled(const Engine::SceneObject& object, const glm::mat4& model) const {
    glm::mat4 result = model;
    for (const Engine::SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        if (const auto wobble = _feedback->WobbleOf(*node)) {
            result = glm::translate(glm::mat4(1.0f), wobble->pivot) * glm::mat4_cast(wobble->rotation) *
                     glm::translate(glm::mat4(1.0f), -wobble->pivot) * result;
        }
    }
    return result;
}

} // namespace Render::detail
