/*
 * Reads from the scene what the bot needs to know of a stage: which boxes are scenery, where the
 * targets stand and which part of the screen is covered. StageRoot is the common starting point:
 * the ground and screen queries walk the tree below it, and KeyOf builds its paths relative to it.
 * With no current stage there are no ground boxes and the screen rectangle is the whole screen.
 */
#include "game/detail/bot_stage_view.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>

namespace Bot {

namespace {

/// The corners of a box collider, world space.
std::array<glm::vec3, 8> Corners(const Engine::BoxShape& box) {
    std::array<glm::vec3, 8> corners{};
    const glm::vec3 half = box.Size() * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of `i` choose the side in x, y and z: `i` = 5 gives (1, -1, 1).
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        corners[static_cast<std::size_t>(i)] =
            box.GetObject().GetTransform().ToWorldPoint(box.Center() + sign * half);
    }
    return corners;
}

} // namespace

bool IsTnt(const StageObject& so) {
    return dynamic_cast<const StageObject_TNT*>(&so) != nullptr;
}

// Climbs from the object, then joins the names in reverse. The root's own name is left out, so the
// root itself gives an empty key, and so does any object when `stageRoot` is null. Siblings of the
// same name share a key.
std::string KeyOf(const Engine::SceneObject& object, const Engine::SceneObject* stageRoot) {
    std::vector<const std::string*> names;
    for (const Engine::SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        if (node == stageRoot) {
            std::string key;
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                key += (key.empty() ? "" : "/") + **name;
            }
            return key;
        }
        names.push_back(&node->Name());
    }
    return {};
}

const Engine::SceneObject* StageRoot(const GamePlayController& c) {
    return c.currentStage ? &c.currentStage->GetObject() : nullptr;
}

std::vector<GroundBox> GroundBoxes(const GamePlayController& c) {
    std::vector<GroundBox> boxes;
    const Engine::SceneObject* root = StageRoot(c);
    if (root == nullptr) {
        return boxes;
    }
    for (const auto& box : root->FindAllBelow<Engine::BoxShape>()) {
        if (box->IsTrigger() || box->GetObject().FindAbove<StageObject>()) {
            continue;
        }
        // Free ground takes both the name and the layer; a "Base" on another layer still counts as
        // ground.
        boxes.push_back({box, box->GetObject().Name() == "Base" &&
                                  box->GetObject().Layer() == GamePlayController::layer_DrawCollider});
    }
    return boxes;
}

bool OverGround(const std::vector<GroundBox>& boxes, const glm::vec3& p) {
    return std::any_of(boxes.begin(), boxes.end(), [&p](const GroundBox& box) {
        if (!box.shape) {
            return false;
        }
        // Measured along the box's own axes, so a turned box works, and local y is ignored. For a
        // size of (4, 1, 2), the local point (1.5, 10, -0.9) is over it, as 1.5 <= 2 and 0.9 <= 1.
        const glm::vec3 local = box.shape->GetObject().GetTransform().ToLocalPoint(p) - box.shape->Center();
        const glm::vec3 half = box.shape->Size() * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
    });
}

ScreenRect StageScreenRect(GameSession& session) {
    const glm::vec2 screen = session.Options().screenSize;
    // Starts inside out, so that points on the screen pull both corners to them.
    ScreenRect rect{screen, glm::vec2(0.0f)};
    auto add = [&](const glm::vec3& world) {
        const glm::vec3 s = session.WorldToScreen(world);
        if (s.z > 0.0f) {
            rect.min = glm::min(rect.min, glm::vec2(s.x, s.y));
            rect.max = glm::max(rect.max, glm::vec2(s.x, s.y));
        }
    };
    if (const Engine::SceneObject* root = StageRoot(session.Controller())) {
        for (const auto& collider : root->FindAllBelow<Engine::Collider>()) {
            if (collider->IsTrigger()) {
                continue;
            }
            if (const auto* box = dynamic_cast<const Engine::BoxShape*>(collider.Get())) {
                for (const glm::vec3& corner : Corners(*box)) {
                    add(corner);
                }
            } else {
                add(collider->GetObject().GetTransform().Position());
            }
        }
    }
    rect.min = glm::clamp(rect.min, glm::vec2(0.0f), screen);
    rect.max = glm::clamp(rect.max, glm::vec2(0.0f), screen);
    // A stage wholly beyond the left edge is clamped to zero width and so gives the full screen,
    // as does one with no projected point.
    if (!(rect.max.x > rect.min.x && rect.max.y > rect.min.y)) {
        return {glm::vec2(0.0f), screen};
    }
    return rect;
}

Positions StartPositions(GameSession& session) {
    Positions positions;
    const GamePlayController& c = session.Controller();
    for (const auto& target : c.targets()) {
        if (target) {
            // If two targets share a key, the first one's position stays.
            positions.emplace(KeyOf(target->GetObject(), StageRoot(c)), target->GetTransform().Position());
        }
    }
    return positions;
}

} // namespace Bot
