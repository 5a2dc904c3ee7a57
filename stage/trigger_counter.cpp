/*
 * Passes the body behind a collider that enters the trigger to the gameplay controller, which is
 * looked up afresh for every event.
 */
#include "stage/trigger_counter.hpp"

#include "engine/core/describe.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/i_game_play_controller.hpp"

BW_DESCRIBE(TriggerCounter, Engine::Component) {}

TriggerCounter::~TriggerCounter() = default;

void TriggerCounter::OnTriggerBegin(Engine::Collider& other) {
    if (IGamePlayController* controller = IGamePlayController::Of(*this)) {
        controller->OnTriggerObject(other.AttachedBody());
    }
}
