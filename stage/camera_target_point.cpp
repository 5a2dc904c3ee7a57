/*
 * Places a camera so that the stage below `framedRoots` fills the part of the screen left free by
 * the HUD and bottom bands. `FrameStage` asks `MeasureStage` for a world box, which is cached
 * until the set of roots or stages changes, then passes it with the margins to `Frame`, which
 * searches for the viewing distance and shifts the lens. The viewing direction is taken once, from
 * where the camera first stood, and reused afterwards. `Aim` then keeps the camera turned to the
 * target point when either of them moves.
 */
#include "stage/camera_target_point.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/util/camera.hpp"
#include "stage/stage_controller.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <map>

BW_DESCRIBE(CameraTargetPoint, Engine::Component) {
    d.Field("targetCamera", &CameraTargetPoint::targetCamera)
        .Field("targetPoint", &CameraTargetPoint::targetPoint)
        .Field("framedRoots", &CameraTargetPoint::framedRoots)
        .Field("margin", &CameraTargetPoint::margin)
        .Field("headroom", &CameraTargetPoint::headroom)
        .Field("hudBand", &CameraTargetPoint::hudBand)
        .Field("bottomBand", &CameraTargetPoint::bottomBand);
}

namespace {

using Box = CameraTargetPoint::Box;

// Bits 0, 1 and 2 of the index choose the maximum for x, y and z: corner 5 (binary 101) is (max.x,
// min.y, max.z).
std::array<glm::vec3, 8> Corners(const Box& box) {
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        corners[i] = {i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                      i & 4 ? box.max.z : box.min.z};
    }
    return corners;
}

// `any` tells whether the box holds a point yet. The first point replaces the box's initial
// values, which would otherwise stay inside the result.
void Grow(Box& box, bool& any, const glm::vec3& point) {
    box.min = any ? glm::min(box.min, point) : point;
    box.max = any ? glm::max(box.max, point) : point;
    any = true;
}

// The box of a mesh's positions in its own units; a mesh whose data went to the device counts as
// the unit cube, the size of every built-in shape.
Box LocalBoxOf(const Engine::Mesh& mesh) {
    Box box{glm::vec3(-0.5f), glm::vec3(0.5f)};
    if (!mesh.IsReadable() || mesh.VertexCount() == 0) {
        return box;
    }
    bool any = false;
    for (const glm::vec3& p : mesh.Positions()) {
        Grow(box, any, p);
    }
    return box;
}

} // namespace

CameraTargetPoint::~CameraTargetPoint() = default;

// The space the canvases reserve goes first, capped at the screen's height. Otherwise `hudBand` is
// a share of the shorter side: 0.1 on a 720x1280 screen gives 72 pixels.
float CameraTargetPoint::HudBandPixels(glm::vec2 screen) const {
    if (const Engine::Scene* scene = GetScene()) {
        if (const float reserved = Engine::UiCanvas::ReservedTopOf(_canvases.In(*scene), screen);
            reserved > 0.0f) {
            return std::min(reserved, screen.y);
        }
    }
    return std::clamp(hudBand, 0.0f, 1.0f) * std::min(screen.x, screen.y);
}

void CameraTargetPoint::OnAfterTick() {
    if (!targetCamera || !targetPoint) {
        return;
    }
    // Framing may move the camera, so aiming comes second and works from its final position.
    FrameStage();
    Aim();
}

void CameraTargetPoint::OnEnable() {
    FrameStage();
}

void CameraTargetPoint::FrameStage() {
    if (!targetCamera || !targetPoint || framedRoots.empty()) {
        return;
    }
    Engine::Transform& cameraTransform = targetCamera->GetTransform();
    const glm::vec3 aim = targetPoint->GetTransform().Position();
    // Kept from the first call on, so the distances chosen here never feed back into the
    // direction. A camera standing exactly on the target has no direction and gets a fixed one of
    // length 1 (0.36 + 0.64).
    if (!_direction) {
        const glm::vec3 offset = cameraTransform.Position() - aim;
        const float length = glm::length(offset);
        _direction = length > 0.0f ? offset / length : glm::vec3(0.0f, 0.6f, -0.8f);
    }
    // Must run before `_stageBox` is tested, since it is what fills the box.
    const bool measured = MeasureStage();
    const glm::vec2 screen = targetCamera->ScreenSize();
    // The HUD's band changes with what it shows (a bar that appears, panels that move aside when
    // the screen turns): the stage is framed again then too.
    const float band = HudBandPixels(screen);
    if (_stageBox && (measured || screen != _framedScreen || aim != _framedAim || band != _framedBand)) {
        Box box = *_stageBox;
        const float around = std::max(margin, 0.0f);
        box.min -= glm::vec3(around);
        // Headroom is added on top of the margin, upwards only: margin 1 and headroom 2 raise the
        // top by 3 and move the other sides by 1.
        box.max += glm::vec3(around, around + std::max(headroom, 0.0f), around);
        // `bottomBand` is a share of the screen's height, unlike `hudBand`, which is a share of
        // its shorter side.
        Frame(*targetCamera, box, aim, *_direction, band, std::clamp(bottomBand, 0.0f, 1.0f) * screen.y);
        _framedScreen = screen;
        _framedAim = aim;
        _framedBand = band;
    }
}

void CameraTargetPoint::Aim() {
    Engine::Transform& cameraTransform = targetCamera->GetTransform();
    Engine::Transform& pointTransform = targetPoint->GetTransform();
    if (!cameraTransform.HasChanged() && !pointTransform.HasChanged()) {
        return;
    }
    targetCamera->LookAt(pointTransform.Position(), {0.0f, 1.0f, 0.0f});
    pointTransform.ClearChanged();
}

// True for an empty list, so roots without any stage do not force a new search every frame.
bool CameraTargetPoint::FramedStagesStayed() const {
    return std::all_of(_keyStages.begin(), _keyStages.end(), [](const Engine::Ref<StageController>& stage) {
        return stage && stage->GetObject().IsEnabledInTree();
    });
}

// Works in three steps of rising cost: compare the arrival version, roots and known stages; if
// these differ, list the stages again and compare ids; only if the ids differ too, or no box
// exists yet, visit the meshes. Returns true only when a new box was stored.
bool CameraTargetPoint::MeasureStage() {
    // A stage is measured once, when it appears: what explosions do to it later must not move the camera.
    // Asked every frame: the roots are compared where they stand, without a list made each time.
    const auto rootId = [](const auto& root) -> std::uint64_t {
        // An empty slot counts as id 0, so a root that appears in or leaves a slot is noticed.
        return root ? root->InstanceId() : 0;
    };
    // With both ends given, `std::equal` also fails on different lengths, so an added or removed
    // root counts as a change.
    const bool sameRoots =
        std::equal(framedRoots.begin(), framedRoots.end(), _keyRoots.begin(), _keyRoots.end(),
                   [&](const auto& root, std::uint64_t id) { return rootId(root) == id; });
    const Engine::Scene* scene = GetScene();
    const std::uint64_t arrivals = scene != nullptr ? scene->ArrivalVersion() : 0;
    if (_keyTaken && scene != nullptr && arrivals == _keyArrivalVersion && sameRoots &&
        FramedStagesStayed()) {
        return false;
    }
    // Renewed before the ids are compared, so an arrival that has nothing to do with the stage
    // costs one search and not one per frame.
    _keyTaken = true;
    _keyArrivalVersion = arrivals;
    _keyRoots.clear();
    for (const auto& root : framedRoots) {
        _keyRoots.push_back(rootId(root));
    }
    _keyStages.clear();
    std::vector<std::uint64_t> key;
    for (const auto& root : framedRoots) {
        // Each root's id is followed by those of its stages: root 7 with stages 12 and 13 adds 7,
        // 12, 13.
        key.push_back(root ? root->InstanceId() : 0);
        if (root) {
            for (const auto& stage : root->FindAllBelow<StageController>()) {
                key.push_back(stage->InstanceId());
                _keyStages.push_back(stage);
            }
        }
    }
    // Without a box, equal ids do not stop the measuring, so a stage whose meshes were not running
    // yet gets another try at the next arrival.
    if (_stageBox && key == _stageKey) {
        return false;
    }
    _stageKey = std::move(key);
    Box box;
    bool any = false;
    // Objects that share a mesh have its vertices scanned once. The map lives only for this call,
    // so its pointers are not kept.
    std::map<const Engine::Mesh*, Box> meshBoxes;
    for (const auto& root : framedRoots) {
        if (!root) {
            continue;
        }
        for (const auto& view : root->FindAllBelow<Engine::MeshView>()) {
            if (!view->IsRunning()) {
                continue;
            }
            // A built-in shape's box is known without building the shape, which a run without a
            // window would never draw.
            Box local;
            if (const Engine::PrimitiveKind kind = view->DrawnPrimitive(); kind != Engine::PrimitiveKind::None) {
                const Engine::PrimitiveBounds& bounds = Engine::PrimitiveMeshes::Bounds(kind);
                local = {bounds.min, bounds.max};
            } else if (const Engine::Mesh* mesh = view->DrawnMesh()) {
                auto found = meshBoxes.find(mesh);
                if (found == meshBoxes.end()) {
                    found = meshBoxes.emplace(mesh, LocalBoxOf(*mesh)).first;
                }
                local = found->second;
            } else {
                continue;
            }
            const glm::mat4& toWorld = view->GetTransform().WorldMatrix();
            // All eight corners are needed, because under a rotation the two extreme ones no
            // longer bound the box.
            for (const glm::vec3& corner : Corners(local)) {
                Grow(box, any, glm::vec3(toWorld * glm::vec4(corner, 1.0f)));
            }
        }
    }
    // When no mesh was found, the previous box stays and the camera is not framed again on that
    // account.
    if (any) {
        _stageBox = box;
    }
    return any;
}

// Finds the shortest distance along `direction` at which the box's width and height fit the free
// area, then centres it there with a lens shift, so the camera can still look straight at `aim`.
void CameraTargetPoint::Frame(Engine::Camera& camera, const Box& box, const glm::vec3& aim,
                              const glm::vec3& direction, float topPixels, float bottomPixels) {
    const glm::vec2 screen = camera.ScreenSize();
    // Turns pixels into the -1..1 range of the screen: at 1280 pixels high, a top band of 128
    // gives 0.8 and a bottom band of 64 gives -0.9.
    const float top = 1.0f - 2.0f * topPixels / screen.y;
    const float bottom = -1.0f + 2.0f * bottomPixels / screen.y;
    // Leaves the camera alone when the bands meet. Written as a negation so that the NaN of a zero
    // screen height ends here too.
    if (!(top > bottom)) {
        return;
    }
    // The camera's axes looking along -direction with world up; right as the screen shows it.
    const glm::vec3 forward = -glm::normalize(direction);
    // Looking almost straight up or down, the cross product with the y axis would be close to
    // zero, so z stands in.
    const glm::vec3 worldUp = std::abs(forward.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::normalize(glm::cross(forward, worldUp));
    const glm::vec3 up = glm::cross(right, forward);
    const float tanHalf = std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
    const float aspect = camera.Aspect();

    struct Local {
        float x, y, z;
    };
    std::array<Local, 8> corners;
    float nearest = std::numeric_limits<float>::max();
    const auto all = Corners(box);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const glm::vec3 q = all[i] - aim;
        // Measured from `aim` along the camera's axes, so moving the camera back by `distance`
        // simply adds to z.
        corners[i] = {glm::dot(q, right), glm::dot(q, up), glm::dot(q, forward)};
        nearest = std::min(nearest, corners[i].z);
    }
    // The spans of the box on the screen (normalised units) with the camera `distance` back.
    struct Spans {
        float minX, maxX, minY, maxY;
    };
    const auto spans = [&](float distance) {
        Spans s{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
        for (const Local& c : corners) {
            const float depth = c.z + distance;
            const float x = c.x / (depth * tanHalf * aspect);
            const float y = c.y / (depth * tanHalf);
            s.minX = std::min(s.minX, x);
            s.maxX = std::max(s.maxX, x);
            s.minY = std::min(s.minY, y);
            s.maxY = std::max(s.maxY, y);
        }
        return s;
    };
    const auto fits = [&](float distance) {
        const Spans s = spans(distance);
        // Compares sizes, not positions, because the lens shift centres the box afterwards; the
        // full width of the screen is 2.
        return s.maxX - s.minX <= 2.0f && s.maxY - s.minY <= top - bottom;
    };
    // Every corner must stay well in front of the camera; beyond that, the spans shrink with distance.
    float nearDistance = std::max(0.0f, -nearest) + camera.NearClip() * 2.0f + 0.01f;
    float farDistance = std::max(nearDistance * 2.0f, 1.0f);
    // Doubles until the box fits, to get an upper end for the search; the count keeps a box that
    // never fits from looping forever.
    for (int i = 0; i < 60 && !fits(farDistance); ++i) {
        farDistance *= 2.0f;
    }
    // If even the closest distance fits, both ends become equal and the halving below changes
    // nothing.
    if (fits(nearDistance)) {
        farDistance = nearDistance;
    }
    // `farDistance` only ever moves to a distance that fits, so it is the end to use, while
    // `nearDistance` stays on the side that does not.
    for (int i = 0; i < 40; ++i) {
        const float middle = 0.5f * (nearDistance + farDistance);
        (fits(middle) ? farDistance : nearDistance) = middle;
    }
    const float distance = farDistance;
    const Spans s = spans(distance);
    camera.GetTransform().SetPosition(aim - forward * distance);
    camera.LookAt(aim, {0.0f, 1.0f, 0.0f});
    // The screen's x runs along `right`; the centre of the free area is where the box's centre goes.
    camera.SetLensShift({-0.5f * (s.minX + s.maxX), 0.5f * (top + bottom) - 0.5f * (s.minY + s.maxY)});
}
