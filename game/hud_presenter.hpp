#pragma once

#include "engine/core/ref.hpp"
#include "engine/tween/tween_handle.hpp"
#include "game/game_play_controller.hpp"
#include "stage/stage_object_enums.hpp"

#include <cstdint>
#include <string>
#include <vector>

class TargetRegistry;
class UI_GamePlayHud;

/// What the gameplay controller shows on its HUD: on the widgets it is authored with (the stage
/// number, the charges counter, the clock, the group progress bar, the icon lists and the result
/// panel) and on the scene's `UI_GamePlayHud`, the widgets that teach (the stage's name, the tap
/// hint, the group bar's goal mark, why an attempt ended, what the restart button does). The
/// controller decides; this only shows. A widget that is not set is skipped.
///
/// Owned by the controller, which outlives it. Main thread only.
class HudPresenter {
public:
    explicit HudPresenter(GamePlayController& controller) : _controller(controller) {}

    /// The stage number shows `stageId`.
    void ShowStageNumber(const std::string& stageId);
    /// The charges counter shows `left` charges ("x {0}").
    void ShowChargesLeft(std::int32_t left);

    /// Shows the time panel (the parent of the clock text) or hides it.
    void ShowClock(bool visible);
    /// The clock shows `left` seconds of `maxGamePlayTime`: the bar, the whole seconds (never below
    /// zero), orange below 6 s, and a punch of the text's scale, harder as time runs out, whenever
    /// its text changes.
    void ShowTimeLeft(float left);

    /// Stops the progress animation and shows 0.
    void ResetProgress();
    /// Animates the progress bar from where it stands to `end` over 5 s per unit of game time; the
    /// text follows as the share of `groupWinProgress` reached.
    void AnimateProgress(float end);

    /// Fills the two icon lists with the icons of these object types, in order, all present.
    /// @throws what the object-type table's `Query` raises for a type it lacks.
    void ShowIconLists(const std::vector<StageObjectTypeEnum>& stay,
                       const std::vector<StageObjectTypeEnum>& discard);
    /// Greys out (and marks) the icons whose kind has no live object left in `registry`.
    void ShowKindsLeft(const TargetRegistry& registry);

    /// A stage was entered: its name shows and fades after a while; the group bar shows only when
    /// the stage has `groupCount` > 0 groups to break up, with its goal mark at `groupWinProgress`.
    void ShowStageEntry(const std::string& stageName, std::int32_t groupCount);
    /// Shows the hint to tap, or hides it.
    void ShowTapHint(bool shown);

    /// Hides the result panel.
    void HideResult();
    /// Shows the result panel with the text that matches `result` (none for `None`), popping it in
    /// from twice its size over 0.3 s of real time, and `ShowResultActions`.
    void ShowResult(GamePlayController::GameResult result, GamePlayController::ResultReason reason);
    /// The result panel's line says why `result` was reached, and the restart button says what it
    /// will do: the next stage after a win, the same one again otherwise.
    void ShowResultActions(GamePlayController::GameResult result, GamePlayController::ResultReason reason);
    /// The result panel's stars: `stars` of three lit, with the rule beside them; none of it
    /// for 0 (an attempt that was not won).
    void ShowStars(std::int32_t stars);
    /// Whether the result panel is shown.
    bool ResultShown() const;
    /// Whether the result panel takes the pointer.
    void SetResultTakesPointer(bool takes);

private:
    /// The scene's teaching widgets, looked up once; nullptr when the scene has none.
    UI_GamePlayHud* Teaching();
    void FadeStageName(float seconds);

    GamePlayController& _controller;
    Engine::Ref<UI_GamePlayHud> _teaching;
    bool _teachingLookedUp = false;
    float _namePlateAlpha = 1.0f;
    Engine::TweenHandle _nameTween;
    std::vector<StageObjectTypeEnum> _stayTypes;
    std::vector<StageObjectTypeEnum> _discardTypes;
};
