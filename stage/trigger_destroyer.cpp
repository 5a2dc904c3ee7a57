/*
 * Destroys the stage object registered for a body that collides with this one, finding it through
 * the controller's map from bodies to stage objects.
 */
#include "stage/trigger_destroyer.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/collision.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/i_game_play_controller.hpp"
#include "stage/stage_object.hpp"

BW_DESCRIBE(TriggerDestroyer, Engine::Component) {}

TriggerDestroyer::~TriggerDestroyer() = default;

void TriggerDestroyer::OnCollisionBegin(const Engine::Collision& collision) {
    IGamePlayController* controller = IGamePlayController::Of(*this);
    if (controller == nullptr || collision.body.IsEmpty()) {
        return;
    }
    const auto& lookup = controller->rigidQueryStageObject();
    const auto found = lookup.find(collision.body);
    if (found == lookup.end()) {
        return;
    }
    // A copy: destroying runs callbacks that may change the registry.
    const Engine::Ref<StageObject> so = found->second;
    // The registry can hold an entry whose object is already gone, for example after an earlier
    // hit here, so the Ref is tested before use.
    if (so) {
        if (Engine::Scene* scene = so->GetScene()) {
            scene->Destroy(so->GetObject());
        }
    }
}
