#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <string>

namespace Engine {
class Image;
class Sprite;
class Label;
class SceneObject;
class UiRect;
} // namespace Engine

/// The HUD's teaching widgets, beside those the gameplay controller is authored with: the stage's
/// name on entry, the hint to tap, the group bar's goal mark and the line on the result panel that
/// says why. It holds what is authored (widgets, timings, texts); the controller's `HudPresenter`
/// drives it. Every widget is optional: one that is not set is not shown.
class UI_GamePlayHud : public Engine::Component {
public:
    /// The stage's name, shown on entry and faded out. Editor.
    Engine::Ref<Engine::Label> stageNameText;
    /// The plate behind the name, faded with it, or none. Editor.
    Engine::Ref<Engine::Image> stageNamePlate;
    /// Shown from the start of an attempt until its first tap. Editor.
    Engine::Ref<Engine::Label> tapHintText;
    /// Shown in place of the icons of what must stay on a stage without any. Editor.
    Engine::Ref<Engine::Label> stayEmptyText;
    /// The group bar's panel: shown only on stages with groups to break up. Editor.
    Engine::Ref<Engine::SceneObject> progressPanel;
    /// A mark on the group bar where the stage is won; placed across the bar at `groupWinProgress`.
    /// Editor.
    Engine::Ref<Engine::UiRect> progressGoalMark;
    /// The result panel's line that says why the attempt ended. Editor.
    Engine::Ref<Engine::Label> resultReasonText;
    /// The label of the restart button. Editor.
    Engine::Ref<Engine::Label> restartButtonText;
    /// The result panel's row of stars after a win (shown only then), its three marks, the
    /// pictures of a lit and an unlit star, and the line that says how stars are earned. Editor.
    Engine::Ref<Engine::SceneObject> resultStars;
    Engine::Ref<Engine::Image> resultStar1;
    Engine::Ref<Engine::Image> resultStar2;
    Engine::Ref<Engine::Image> resultStar3;
    Engine::Ref<Engine::Sprite> starLit;
    Engine::Ref<Engine::Sprite> starUnlit;
    Engine::Ref<Engine::Label> starRuleText;

    /// Seconds the stage's name stays before it fades, and seconds of the fade (game time).
    float stageNameShowTime = 2.0f;
    float stageNameFadeTime = 0.6f;

    /// What the restart button says after a win, and otherwise.
    std::string nextText = "Next";
    std::string retryText = "Retry";
    /// Why the attempt ended, one text per reason ("\n" breaks a line).
    std::string allClearedText = "Everything that had to go\nis in the sea";
    std::string groupGoalText = "Enough of the groups\nare broken up";
    std::string stayLostText = "Something you had to keep\nfell into the sea";
    std::string chargesSpentText = "Out of charges, and something\nthat had to go is still there";
    std::string timeRanOutText = "The clock ran out before\nthe island was clear";

    UI_GamePlayHud() = default;
    ~UI_GamePlayHud() override;
};
