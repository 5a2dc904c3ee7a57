#pragma once
// What a stage looks like to the bot: objects by a key that names them in every session, the
// stage's ground, the part of the screen the stage covers, and where everything stood at entry.

#include "engine/core/ref.hpp"
#include "engine/physics/box_shape.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace Bot {

bool IsTnt(const StageObject& so);

/// The names from the stage's root down to `object` ("Tower/Block3"): the same object in every
/// session of the stage. Empty for an object outside the stage (a charge the player placed).
std::string KeyOf(const Engine::SceneObject& object, const Engine::SceneObject* stageRoot);

/// The object of the stage being played, or null between stages.
const Engine::SceneObject* StageRoot(const GamePlayController& c);

/// A box of the stage's scenery (a collider that belongs to no stage object): ground, rock, pier.
struct GroundBox {
    Engine::Ref<Engine::BoxShape> shape;
    bool free = false; // named "Base": a tap on it explodes
};

std::vector<GroundBox> GroundBoxes(const GamePlayController& c);

/// Whether the point is above (or below) one of the boxes: with nothing under it, it falls into the sea.
bool OverGround(const std::vector<GroundBox>& boxes, const glm::vec3& p);

/// The screen rectangle the stage covers (every collider of it, projected), inside the screen.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

ScreenRect StageScreenRect(GameSession& session);

/// Where every stage object stood when the stage was entered, by key.
using Positions = std::unordered_map<std::string, glm::vec3>;

Positions StartPositions(GameSession& session);

} // namespace Bot
