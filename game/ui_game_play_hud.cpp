/*
 * Describes the HUD's widget references, timings and texts to the engine as one chain of named
 * fields, and defines its destructor; it has no run-time behaviour.
 */
#include "game/ui_game_play_hud.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_rect.hpp"

BW_DESCRIBE(UI_GamePlayHud, Engine::Component) {
    using H = UI_GamePlayHud;
    // Each string repeats its member's name, so a member that is added or renamed needs its entry
    // here changed too. No values are set here: defaults such as the 2.0 seconds of
    // `stageNameShowTime` come from the header.
    d.Field("stageNameText", &H::stageNameText)
        .Field("stageNamePlate", &H::stageNamePlate)
        .Field("tapHintText", &H::tapHintText)
        .Field("stayEmptyText", &H::stayEmptyText)
        .Field("progressPanel", &H::progressPanel)
        .Field("progressGoalMark", &H::progressGoalMark)
        .Field("resultReasonText", &H::resultReasonText)
        .Field("restartButtonText", &H::restartButtonText)
        .Field("resultStars", &H::resultStars)
        .Field("resultStar1", &H::resultStar1)
        .Field("resultStar2", &H::resultStar2)
        .Field("resultStar3", &H::resultStar3)
        .Field("starLit", &H::starLit)
        .Field("starUnlit", &H::starUnlit)
        .Field("starRuleText", &H::starRuleText)
        .Field("stageNameShowTime", &H::stageNameShowTime)
        .Field("stageNameFadeTime", &H::stageNameFadeTime)
        .Field("nextText", &H::nextText)
        .Field("retryText", &H::retryText)
        .Field("allClearedText", &H::allClearedText)
        .Field("groupGoalText", &H::groupGoalText)
        .Field("stayLostText", &H::stayLostText)
        .Field("chargesSpentText", &H::chargesSpentText)
        .Field("timeRanOutText", &H::timeRanOutText);
}

// Defined here because the includes above complete the widget types that the header only
// forward-declares.
UI_GamePlayHud::~UI_GamePlayHud() = default;
