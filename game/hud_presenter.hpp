#pragma once

#include "game/game_play_controller.hpp"
#include "stage/stage_object_enums.hpp"

#include <cstdint>
#include <string>
#include <vector>

/// What the gameplay controller shows on its HUD widgets (the fields it is authored with): the
/// stage number, the charges counter, the clock, the group progress bar, the icon lists and the
/// result panel. The controller decides; this only shows. A widget that is not set is skipped.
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

    /// Fills the two icon lists with the icons of these object types, in order.
    /// @throws what the object-type table's `Query` raises for a type it lacks.
    void ShowIconLists(const std::vector<StageObjectTypeEnum>& stay,
                       const std::vector<StageObjectTypeEnum>& discard);

    /// Hides the result panel.
    void HideResult();
    /// Shows the result panel with the text that matches `result` (none for `None`), popping it in
    /// from twice its size over 0.3 s of real time.
    void ShowResult(GamePlayController::GameResult result);
    /// Whether the result panel takes the pointer.
    void SetResultTakesPointer(bool takes);

private:
    GamePlayController& _controller;
};
