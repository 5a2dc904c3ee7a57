#pragma once

#include "game/game_play_controller.hpp"
#include "stage/stage_object_enums.hpp"

#include <cstddef>
#include <cstdint>

/// How an attempt is decided, apart from any scene: the win and lose conditions applied to what the
/// controller knows about a removal, the objects left, the group progress and the clock. The
/// controller feeds it plain values and carries out what it decides (the progress bar's animation,
/// the physics switch, the result panel), so every rule can be checked as a table of cases.
struct OutcomeRules {
    using WinCondition = GamePlayController::WinCondition;
    using LoseCondition = GamePlayController::LoseCondition;
    using GameResult = GamePlayController::GameResult;
    using ResultReason = GamePlayController::ResultReason;

    WinCondition winCondition = WinCondition::None;
    LoseCondition loseCondition = LoseCondition::None;
    /// The group progress (0..1] at which grouped objects win.
    float groupWinProgress = 1.0f;

    /// The result held and why it was reached.
    struct Outcome {
        GameResult result = GameResult::None;
        ResultReason reason = ResultReason::None;
        bool operator==(const Outcome&) const = default;
    };

    /// What the rules read of an object that has just been removed.
    struct Removed {
        /// False for an object destroyed outright: its fields can no longer be read, so it decides
        /// nothing by its own purpose or kind.
        bool alive = false;
        StageObjectPurposeEnum purpose = StageObjectPurposeEnum::None;
        bool isSplitGroup = false;
    };

    /// An outcome, and whether the progress update runs (the bar then animates to the progress given).
    struct Decision {
        Outcome outcome;
        bool updatesProgress = false;
        bool operator==(const Decision&) const = default;
    };

    /// Every removal: a `Stay` object lost loses; otherwise no `Discard` object left wins; these two
    /// replace what is held. With no result then, a removed split group moves the group progress,
    /// which wins once it reaches `groupWinProgress`.
    /// @param discardLeft whether a live `Discard` object is still registered (after the removal).
    /// @param groupProgress the group progress now (`GroupProgress`).
    Decision CheckResult(Outcome held, const Removed& so, bool discardLeft, float groupProgress) const;

    /// Settles an attempt whose charges are spent while no result is held: a win by clearing or by
    /// the group goal (the progress update runs for the latter), else a loss.
    Decision CheckPlaceEndResult(bool discardLeft, float groupProgress) const;

    /// Whether the clock ends the attempt: `left` seconds are used up and the lose conditions hold
    /// the clock.
    bool TimeIsUp(float left) const;

    /// clamp(1 - groupsLeft / (groupWinProgress * groupCount), 0, 1); 0 for a stage without groups.
    static float GroupProgress(std::size_t groupsLeft, std::int32_t groupCount, float groupWinProgress);
};
