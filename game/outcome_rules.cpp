/*
 * Applies the win and lose conditions to plain values and returns a decision, without keeping
 * state between calls. Removals go through `CheckResult`, spent charges through
 * `CheckPlaceEndResult` and the clock through `TimeIsUp`. The caller computes the progress with
 * `GroupProgress` beforehand and passes it in.
 */
#include "game/outcome_rules.hpp"

#include <algorithm>

OutcomeRules::Decision OutcomeRules::CheckResult(Outcome held, const Removed& so, bool discardLeft,
                                                 float groupProgress) const {
    // The first two rules do not look at the result held: a later removal can replace it.
    Decision decision{held, false};
    // The loss is tested first: if a `Stay` object is lost while no `Discard` object is left, the
    // attempt is lost, not won.
    if (HasFlag(loseCondition, LoseCondition::CleanNeedStayStageObject) && so.alive &&
        so.purpose == StageObjectPurposeEnum::Stay) {
        decision.outcome = {GameResult::Lose, ResultReason::StayObjectLost};
    } else if (HasFlag(winCondition, WinCondition::CleanAllStageObject) && !discardLeft) {
        decision.outcome = {GameResult::Win, ResultReason::AllCleared};
    }
    // A result held from before also returns here, so the progress is no longer updated once the
    // attempt is decided.
    if (decision.outcome.result != GameResult::None) {
        return decision;
    }
    if (HasFlag(winCondition, WinCondition::DestroyGroupGreatSetting) && so.alive && so.isSplitGroup) {
        decision.updatesProgress = true;
        if (groupProgress >= groupWinProgress) {
            decision.outcome = {GameResult::Win, ResultReason::GroupGoalReached};
        }
    }
    return decision;
}

OutcomeRules::Decision OutcomeRules::CheckPlaceEndResult(bool discardLeft, float groupProgress) const {
    if (HasFlag(winCondition, WinCondition::CleanAllStageObject) && !discardLeft) {
        return {{GameResult::Win, ResultReason::AllCleared}, false};
    }
    if (HasFlag(winCondition, WinCondition::DestroyGroupGreatSetting) && groupProgress >= groupWinProgress) {
        return {{GameResult::Win, ResultReason::GroupGoalReached}, true};
    }
    return {{GameResult::Lose, ResultReason::ChargesSpent},
            HasFlag(winCondition, WinCondition::DestroyGroupGreatSetting)};
}

bool OutcomeRules::TimeIsUp(float left) const {
    return left <= 0.0f && HasFlag(loseCondition, LoseCondition::TimesUp);
}

float OutcomeRules::GroupProgress(std::size_t groupsLeft, std::int32_t groupCount, float groupWinProgress) {
    const float needed = groupWinProgress * static_cast<float>(groupCount);
    // Written as a negation so that NaN also gives 0, along with a zero or negative count or goal.
    if (!(needed > 0.0f)) {
        return 0.0f;
    }
    // With 10 groups and a goal of 0.5, `needed` is 5: the result stays 0 until fewer than 5
    // groups are left, 4 left give 0.2, and 0 left give 1.
    return std::clamp(1.0f - static_cast<float>(groupsLeft) / needed, 0.0f, 1.0f);
}
