// How the gameplay controller is read from the scene file: its enumerations by name and its fields in
// declaration order (the authored ones stored, the rest readable for tools and tests).
#include "engine/core/describe.hpp"
#include "engine/core/enum_description.hpp"
#include "game/game_play_controller.hpp"

// Ties the text names used in scene data to the controller's enum values and members: three static
// registrations cover the enums, and one chain of calls covers the fields. The names are string
// literals, so renaming a C++ member leaves its text name as it was, while changing a literal
// breaks data that uses the old one. The values bound here steer the rest of the class: the two
// conditions feed the outcome rules, and the bomb settings shape each push in ExplosionAtPoint.
static const Engine::EnumRegistration<GamePlayController::WinCondition> winConditionNames(
    "WinCondition",
    {{"None", GamePlayController::WinCondition::None},
     {"CleanAllStageObject", GamePlayController::WinCondition::CleanAllStageObject},
     {"DestroyGroupGreatSetting", GamePlayController::WinCondition::DestroyGroupGreatSetting},
     {"FindTreasure", GamePlayController::WinCondition::FindTreasure}},
    true);
// GamePlayTask and its settling code test this value with HasFlag, so TimesUp is looked for as one
// flag within the value, not by equality with the whole.
static const Engine::EnumRegistration<GamePlayController::LoseCondition> loseConditionNames(
    "LoseCondition",
    {{"None", GamePlayController::LoseCondition::None},
     {"CleanNeedStayStageObject", GamePlayController::LoseCondition::CleanNeedStayStageObject},
     {"TimesUp", GamePlayController::LoseCondition::TimesUp}},
    true);
// None keeps the loop in GamePlayTask running. Win and Lose end it after a short pause, while
// TimesUp ends it at once.
static const Engine::EnumRegistration<GamePlayController::GameResult>
    gameResultNames("GameResult", {{"None", GamePlayController::GameResult::None},
                                   {"Win", GamePlayController::GameResult::Win},
                                   {"Lose", GamePlayController::GameResult::Lose},
                                   {"TimesUp", GamePlayController::GameResult::TimesUp}});

// NotStored qualifies the field named just before it, so the two must stay together when entries
// are moved or added.
BW_DESCRIBE(GamePlayController, Engine::Component) {
    using C = GamePlayController;
    // bombRange must be positive because ExplosionAtPoint divides by it. stageObjectTNT is a
    // template: PlaceTNTAt instantiates it for each charge and never fires the template itself.
    // GamePlayTask sets gameResult, hasFirstClick and lastExplosionTime afresh when it starts, so
    // a stored value for them would be overwritten.
    d.Field("winCondition", &C::winCondition)
        .Field("loseCondition", &C::loseCondition)
        .Field("groupWinProgress", &C::groupWinProgress)
        .Field("stageSetting", &C::stageSetting)
        .Field("stageObjectTypeSetting", &C::stageObjectTypeSetting)
        .Field("gamePlayCamera", &C::gamePlayCamera)
        .Field("bombRange", &C::bombRange, Engine::Positive{})
        .Field("bombForceCurve", &C::bombForceCurve)
        .Field("bombForceRatio", &C::bombForceRatio)
        .Field("particle", &C::particle, Engine::TemplateReference{})
        .Field("outlineParticle", &C::outlineParticle, Engine::TemplateReference{})
        .Field("stageObjectTNT", &C::stageObjectTNT, Engine::TemplateReference{})
        .Field("targetsRoot", &C::targetsRoot)
        .Field("water", &C::water)
        .Field("useCounterLight", &C::useCounterLight)
        .Field("counterLight", &C::counterLight)
        .Field("restartButton", &C::restartButton)
        .Field("resultContainer", &C::resultContainer)
        .Field("winText", &C::winText)
        .Field("loseText", &C::loseText)
        .Field("timeUpText", &C::timeUpText)
        .Field("timeSlider", &C::timeSlider)
        .Field("timeText", &C::timeText)
        .Field("timeResetAdButton", &C::timeResetAdButton)
        .Field("adSim", &C::adSim)
        .Field("stayItemList", &C::stayItemList)
        .Field("discardItemList", &C::discardItemList)
        .Field("progressSlider", &C::progressSlider)
        .Field("targetProgressSlider", &C::targetProgressSlider)
        .Field("progressText", &C::progressText)
        .Field("tntTimesText", &C::tntTimesText)
        .Field("stageIdText", &C::stageIdText)
        .Field("gamePlayTime", &C::gamePlayTime)
        .NotStored()
        .Field("explosionCD", &C::explosionCD)
        .NotStored()
        .Field("lastExplosionTime", &C::lastExplosionTime)
        .NotStored()
        .Field("hasFirstClick", &C::hasFirstClick)
        .NotStored()
        .Field("placeTNTTimeLimit", &C::placeTNTTimeLimit)
        .NotStored()
        .Field("placeTNTTimes", &C::placeTNTTimes)
        .NotStored()
        .Field("gameResult", &C::gameResult)
        .NotStored()
        .Field("currentStage", &C::currentStage)
        .NotStored()
        .ReadOnly("currentStageIndex", &C::currentStageIndex)
        .Field("groupCount", &C::groupCount)
        .NotStored();
}
