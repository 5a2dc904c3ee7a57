/*
 * Turns the present state of a stage into a list of taps worth simulating. World points on objects
 * and on free ground are projected to pixels, and each pixel is cast back along the game's tap
 * ray; a point stays only if that ray lands on the thing it was aimed at. The survivors are
 * gathered by class, joined in class order, then optionally ranked and cut to a limit. Ranking
 * works through the candidates' keys, so a key has to name the same target in each session of a
 * stage.
 */
#include "game/detail/bot_candidates.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/camera.hpp"
#include "game/detail/bot_stage_view.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

namespace Bot {

namespace {

/// Where to tap to hit the given body or ground box, if it can be hit at all from the camera.
class TapFinder {
public:
    explicit TapFinder(GameSession& session)
        : _session(session), _physics(Engine::PhysicsWorld::Of(session.GetScene())) {}

    // Projects a world point and returns what a tap there would hit first. `pixel` is written only
    // when the point is on the screen, and it may be set although the ray then hits nothing.
    std::optional<Engine::RaycastHit> HitAt(const glm::vec3& world, glm::vec2& pixel) const {
        const glm::vec2 screen = _session.Options().screenSize;
        const glm::vec3 s = _session.WorldToScreen(world);
        // Rejects depths of zero or less, and NaN through the negated test. The right and bottom
        // edges are exclusive: on a 720 wide screen x = 720 is already outside.
        if (!(s.z > 0.0f) || s.x < 0.0f || s.y < 0.0f || s.x >= screen.x || s.y >= screen.y) {
            return std::nullopt;
        }
        pixel = {s.x, s.y};
        const auto ray = _session.Controller().gamePlayCamera->RayThroughPixel(pixel);
        return _physics.Raycast(ray.origin, ray.direction, GamePlayController::tapRayLength,
                                GamePlayController::tapLayerMask);
    }

private:
    GameSession& _session;
    Engine::PhysicsWorld& _physics;
};

/// The candidate lists, in the order they are offered.
constexpr std::size_t chargeTaps = 0;
constexpr std::size_t clearTaps = 1;
constexpr std::size_t groundTaps = 2;
constexpr std::size_t sceneryTaps = 3;
constexpr std::size_t stayTaps = 4;
using Classes = std::array<std::vector<Candidate>, 5>;

// The charge test comes first, so a charge lands in the charge class whatever its purpose says.
std::size_t ClassOf(const StageObject& target) {
    if (IsTnt(target)) {
        return chargeTaps;
    }
    if (target.stageObjectPurpose == StageObjectPurposeEnum::Discard) {
        return clearTaps;
    }
    return target.stageObjectPurpose == StageObjectPurposeEnum::Stay ? stayTaps : sceneryTaps;
}

/// One tap for each stage body on the screen: at its centre, else a little beside it.
void AddObjectCandidates(const GamePlayController& c, const TapFinder& finder,
                         const Engine::SceneObject* root, Classes& classes) {
    // World-space offsets, tried in this order, for an object whose centre is hidden behind
    // something else.
    static constexpr std::array<glm::vec3, 5> offsets{
        glm::vec3(0.0f), {0.0f, 0.2f, 0.0f}, {0.25f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.0f}, {0.0f, -0.2f, 0.0f}};
    std::unordered_set<const void*> bodies;
    for (const auto& target : c.targets()) {
        if (!target || !target->rigid) {
            continue;
        }
        const std::string key = KeyOf(target->GetObject(), root);
        const glm::vec3 p = target->GetTransform().Position();
        // Skips objects without a key, those positioned lower than 0.3, and bodies that already
        // have a tap, so targets sharing one rigid body yield a single candidate.
        if (key.empty() || p.y < 0.3f || bodies.contains(target->rigid.Get())) {
            continue;
        }
        for (const glm::vec3& offset : offsets) {
            glm::vec2 pixel;
            const auto hit = finder.HitAt(p + offset, pixel);
            // Only a hit on the target's own body counts. If something in front takes the ray, the
            // next offset is tried; when all five fail, the object gets no candidate.
            if (hit && hit->body == target->rigid) {
                bodies.insert(target->rigid.Get());
                classes[ClassOf(*target)].push_back({key, pixel, true});
                break;
            }
        }
    }
}

/// A grid of points on every free ground box, those nearest an object to clear first.
std::vector<Candidate> GroundCandidates(const GamePlayController& c, const TapFinder& finder,
                                        const Engine::SceneObject* root, float groundSpacing) {
    std::vector<glm::vec3> toClear;
    for (const auto& target : c.targets()) {
        if (target && target->stageObjectPurpose == StageObjectPurposeEnum::Discard) {
            toClear.push_back(target->GetTransform().Position());
        }
    }
    std::vector<std::pair<float, Candidate>> ground;
    for (const GroundBox& box : GroundBoxes(c)) {
        if (!box.free) {
            continue;
        }
        const Engine::Transform& transform = box.shape->GetObject().GetTransform();
        const glm::vec3 size = box.shape->Size();
        // The absolute value keeps mirrored boxes usable, and the floor keeps a flattened axis
        // from having zero scale.
        const glm::vec3 scale = glm::max(glm::abs(transform.WorldScale()), glm::vec3(1e-3f));
        // Whole cells per side, at least one: a side 2 units long at a spacing of 0.6 gives 3.33,
        // so 3 cells.
        const int nx = std::max(1, static_cast<int>(size.x * scale.x / groundSpacing));
        const int nz = std::max(1, static_cast<int>(size.z * scale.z / groundSpacing));
        const std::string key = KeyOf(box.shape->GetObject(), root);
        for (int i = 0; i < nx; ++i) {
            for (int j = 0; j < nz; ++j) {
                // Centre of cell (i, j) on the box's top face, in local space. With nx = 3 the x
                // fractions are -1/3, 0 and 1/3 of the size. The scale is left out here because
                // `ToWorldPoint` goes through the transform.
                const glm::vec3 local =
                    box.shape->Center() +
                    glm::vec3((static_cast<float>(i) + 0.5f) / static_cast<float>(nx) - 0.5f, 0.5f,
                              (static_cast<float>(j) + 0.5f) / static_cast<float>(nz) - 0.5f) *
                        size;
                const glm::vec3 world = transform.ToWorldPoint(local);
                glm::vec2 pixel;
                const auto hit = finder.HitAt(world, pixel);
                // Drops points where another object covers the ground, since a tap there would hit
                // that object instead.
                if (!hit || !hit->object || hit->object.Get() != &box.shape->GetObject()) {
                    continue;
                }
                // Distance is measured on the horizontal plane only. With nothing to clear, each
                // point keeps the maximum and the stable sort leaves them in grid order.
                float nearest = std::numeric_limits<float>::max();
                for (const glm::vec3& p : toClear) {
                    nearest = std::min(nearest, glm::length(glm::vec2(p.x - world.x, p.z - world.z)));
                }
                // The key joins the box's key with the cell indices, so it matches between runs
                // only while `groundSpacing` stays the same. The false flag marks the tap as free,
                // which makes it subject to the thinning in `Ranked`.
                ground.push_back({nearest, {fmt::format("{}@{},{}", key, i, j), pixel, false}});
            }
        }
    }
    std::stable_sort(ground.begin(), ground.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Candidate> sorted;
    sorted.reserve(ground.size());
    for (auto& [distance, candidate] : ground) {
        sorted.push_back(std::move(candidate));
    }
    return sorted;
}

/// Best ranked first; of free ground points close together on the screen (they do the same),
/// only the best of each neighbourhood stays.
std::vector<Candidate> Ranked(std::vector<Candidate> all, const std::map<std::string, double>& ranking) {
    auto rankOf = [&ranking](const Candidate& candidate) {
        const auto found = ranking.find(candidate.key);
        return found == ranking.end() ? -std::numeric_limits<double>::infinity() : found->second;
    };
    // Keys without a rank count as minus infinity and go last; the stable sort keeps the class
    // order among equals.
    std::stable_sort(all.begin(), all.end(),
                     [&rankOf](const Candidate& a, const Candidate& b) { return rankOf(a) > rankOf(b); });
    std::vector<Candidate> spread;
    std::vector<glm::vec2> groundPixels;
    for (auto& candidate : all) {
        if (!candidate.spendsCharge) {
            // Greedy thinning from the best down, against kept points only. With points in rank
            // order at x = 100, 130 and 150 on one row, 130 is dropped (30 pixels away) and 150
            // stays (50 from 100). Dereferencing `pixel` relies on each free candidate having one,
            // so a wait must not be passed in here.
            const bool crowded =
                std::any_of(groundPixels.begin(), groundPixels.end(),
                            [&](const glm::vec2& p) { return glm::length(p - *candidate.pixel) < 45.0f; });
            if (crowded) {
                continue;
            }
            groundPixels.push_back(*candidate.pixel);
        }
        spread.push_back(std::move(candidate));
    }
    return spread;
}

} // namespace

std::vector<Candidate> Candidates(GameSession& session, const std::map<std::string, double>* ranking,
                                  std::size_t limit, bool freeOnly, float groundSpacing) {
    GamePlayController& c = session.Controller();
    const Engine::SceneObject* root = StageRoot(c);
    const bool chargesLeft = c.placeTNTTimes < c.placeTNTTimeLimit;
    // Applies to free ground as well: once the allowance is used up, no candidate of either kind
    // is offered.
    if (root == nullptr || !chargesLeft) {
        return {};
    }
    const TapFinder finder(session);
    Classes classes;
    if (!freeOnly) {
        AddObjectCandidates(c, finder, root, classes);
    }
    classes[groundTaps] = GroundCandidates(c, finder, root, groundSpacing);

    std::vector<Candidate> all;
    // Joining follows the class indices, so renumbering those constants changes the order of tries
    // and what a limit cuts off.
    for (auto& list : classes) {
        all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    if (ranking != nullptr) {
        all = Ranked(std::move(all), *ranking);
    }
    // The cut comes after ranking and thinning, so it removes the weakest candidates and crowded
    // points don't use up places.
    if (limit > 0 && all.size() > limit) {
        all.resize(limit);
    }
    return all;
}

} // namespace Bot
