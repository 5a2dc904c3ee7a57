// GamePlayController: how an attempt ends (removals, the water, charges spent), the progress of
// the groups, the clock, and the result panel with its stars.
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_play_controller.hpp"
#include "game/hud_presenter.hpp"
#include "game/outcome_rules.hpp"
#include "game/player_progress.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/stage_object_split_group.hpp"

#include <glm/geometric.hpp>

using Engine::Ref;

namespace {

constexpr float counterLightLift = 0.01f;

// Why an attempt was lost, in the words of the game's event feed.
GameEvent::LossReason LossReasonOf(GamePlayController::ResultReason reason) {
    using Reason = GamePlayController::ResultReason;
    switch (reason) {
    case Reason::StayObjectLost:
        return GameEvent::LossReason::StayObjectLost;
    case Reason::ChargesSpent:
        return GameEvent::LossReason::OutOfCharges;
    case Reason::TimeRanOut:
        return GameEvent::LossReason::TimesUp;
    default:
        return GameEvent::LossReason::None;
    }
}

OutcomeRules RulesOf(const GamePlayController& c) {
    return {c.winCondition, c.loseCondition, c.groupWinProgress};
}

} // namespace

void GamePlayController::CheckResult(const Ref<StageObject>& so) {
    OutcomeRules::Removed removed;
    // A destroyed object's fields can no longer be read: it decides nothing by its own purpose.
    if (so) {
        removed = {true, so->stageObjectPurpose,
                   dynamic_cast<const StageObjectSplitGroup*>(so.Get()) != nullptr};
    }
    const auto decision = RulesOf(*this).CheckResult(
        {gameResult, resultReason}, removed, _registry.AnyWithPurpose(StageObjectPurposeEnum::Discard),
        GroupProgress());
    if (decision.updatesProgress) {
        _hud->AnimateProgress(GroupProgress());
    }
    const bool changed = decision.outcome.result != gameResult;
    gameResult = decision.outcome.result;
    resultReason = decision.outcome.reason;
    // The panel keeps the text it popped in with; its reason and its button follow the result,
    // which is what a click on the button acts on.
    if (changed && _hud->ResultShown()) {
        _hud->ShowResultActions(gameResult, resultReason);
    }
}

void GamePlayController::CheckPlaceEndResult() {
    const auto decision = RulesOf(*this).CheckPlaceEndResult(
        _registry.AnyWithPurpose(StageObjectPurposeEnum::Discard), GroupProgress());
    if (decision.updatesProgress) {
        _hud->AnimateProgress(GroupProgress());
    }
    gameResult = decision.outcome.result;
    resultReason = decision.outcome.reason;
}

void GamePlayController::OnTriggerObject(const Ref<Engine::RigidBody>& r) {
    if (r && water) {
        const glm::vec3 at = r->GetTransform().Position();
        RaiseGameEvent(GetScene(),
                       GameEvent(GameEvent::Kind::Splash, {at.x, water->GetTransform().Position().y, at.z},
                                 glm::length(r->Velocity())));
    }
    const Ref<StageObject> so = _registry.FindByBody(r);
    if (!so) {
        return;
    }
    // Read before removing: a removal may take the object's tree down with it.
    const glm::vec3 position = so->GetTransform().Position();
    if (!so->Remove()) {
        return;
    }
    if (useCounterLight && counterLight && water) {
        counterLight->GetTransform().SetPosition(
            {position.x, water->GetTransform().Position().y + counterLightLift, position.z});
        counterLight->Play();
    }
}

float GamePlayController::GroupProgress() const {
    return OutcomeRules::GroupProgress(_registry.CountDiscardSplitGroups(), groupCount, groupWinProgress);
}

void GamePlayController::UpdateTime(float time) {
    const float left = maxGamePlayTime - time;
    _hud->ShowTimeLeft(left);
    if (RulesOf(*this).TimeIsUp(left)) {
        gameResult = GameResult::TimesUp;
        resultReason = ResultReason::TimeRanOut;
        SetSimulation(false);
    }
}

void GamePlayController::ShowResult(GameResult result) {
    lastStars = PlayerProgress::StarsFor(result == GameResult::Win, placeTNTTimeLimit - placeTNTTimes,
                                         maxGamePlayTime - gamePlayTime, maxGamePlayTime);
    if (lastStars > 0 && stageSetting) {
        // Stars are kept as soon as they are earned; the level waits for the panel's button.
        PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), stageSetting->StageCount());
        if (progress.RecordStars(_currentStageIndex, lastStars)) {
            Engine::SettingsStore::Of(*GetScene()).Flush();
        }
    }
    if (result == GameResult::Win) {
        RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Win));
    } else if (result == GameResult::Lose || result == GameResult::TimesUp) {
        RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Loss, glm::vec3(0.0f), 0.0f, {},
                                             LossReasonOf(resultReason)));
    }
    _hud->ShowResult(result, resultReason);
    _hud->ShowStars(lastStars);
}

void GamePlayController::SetSimulation(bool on) {
    Engine::PhysicsWorld::Of(*GetScene()).SetAutoSimulation(on);
}
