// The win and lose rules on their own, as tables of cases: no scene, no physics.
#include "game/outcome_rules.hpp"

#include <gtest/gtest.h>

namespace {

using Win = GamePlayController::WinCondition;
using Lose = GamePlayController::LoseCondition;
using Result = GamePlayController::GameResult;
using Reason = GamePlayController::ResultReason;
using Purpose = StageObjectPurposeEnum;
using Outcome = OutcomeRules::Outcome;
using Removed = OutcomeRules::Removed;

// The shipped game's conditions.
constexpr Win bothWins = Win::CleanAllStageObject | Win::DestroyGroupGreatSetting;
constexpr Lose bothLosses = Lose::CleanNeedStayStageObject | Lose::TimesUp;

// With no field given, this stands for no result yet. The tables use it both as the outcome held
// before a removal and as the one expected when nothing is decided.
constexpr Outcome none{};
constexpr Outcome won{Result::Win, Reason::AllCleared};
constexpr Outcome wonByGroups{Result::Win, Reason::GroupGoalReached};
constexpr Outcome lost{Result::Lose, Reason::StayObjectLost};
constexpr Outcome timeUp{Result::TimesUp, Reason::TimeRanOut};

// The first flag is set for an object that is still there to be asked about its purpose, the last
// one for a split group.
constexpr Removed discardBox{true, Purpose::Discard, false};
constexpr Removed stayHouse{true, Purpose::Stay, false};
constexpr Removed neutral{true, Purpose::None, false};
constexpr Removed discardGroup{true, Purpose::Discard, true};
constexpr Removed stayGroup{true, Purpose::Stay, true};
// All fields keep their defaults, so neither a purpose nor a group can be read from it. Such a
// removal can therefore not lose and does not move the bar, but it can still win once nothing to
// discard is left.
constexpr Removed destroyed{};

// One removal: the outcome held before it, what was removed, what the stage still holds, and the
// outcome that must be held afterwards.
struct RemovalCase {
    const char* name;
    Win win;
    Lose lose;
    Outcome held;
    Removed removed;
    bool discardLeft;
    float groupProgress;
    Outcome expected;
    bool updatesProgress;
};

// The rows pin the order of the checks. A stay object lost comes first, so it loses even with
// nothing left to discard; then clearing; then the group goal, and that only while no result is
// held. For the last group with progress 1.0, clearing wins first, so the reason is AllCleared and
// the bar is not updated.
TEST(OutcomeRules, ARemovalIsJudgedByTheConditionsTheObjectAndWhatIsLeft) {
    const RemovalCase cases[] = {
        {"a box with others left decides nothing", bothWins, bothLosses, none, discardBox, true, 0.0f, none,
         false},
        {"the last box wins", bothWins, bothLosses, none, discardBox, false, 0.0f, won, false},
        {"a stay object lost loses", bothWins, bothLosses, none, stayHouse, true, 0.0f, lost, false},
        {"a stay object lost loses even with nothing to clear left", bothWins, bothLosses, none, stayHouse,
         false, 0.0f, lost, false},
        {"a stay object lost after a win turns it into a loss", bothWins, bothLosses, won, stayHouse, false,
         0.0f, lost, false},
        {"the last box after a loss turns it into a win", bothWins, bothLosses, lost, discardBox, false, 0.0f,
         won, false},
        {"a box with others left keeps the loss held", bothWins, bothLosses, lost, discardBox, true, 0.0f,
         lost, false},
        {"a box with others left keeps time up", bothWins, bothLosses, timeUp, discardBox, true, 0.0f, timeUp,
         false},
        {"without the stay condition a stay object lost decides nothing", bothWins, Lose::TimesUp, none,
         stayHouse, true, 0.0f, none, false},
        {"without the clearing condition the last box decides nothing", Win::DestroyGroupGreatSetting,
         bothLosses, none, discardBox, false, 0.0f, none, false},
        {"a neutral object decides nothing", bothWins, bothLosses, none, neutral, true, 0.0f, none, false},
        {"an object destroyed outright cannot lose by its purpose", bothWins, bothLosses, none, destroyed,
         true, 0.0f, none, false},
        {"an object destroyed outright still lets an empty stage win", bothWins, bothLosses, none, destroyed,
         false, 0.0f, won, false},
        {"a group short of the goal moves the bar only", bothWins, bothLosses, none, discardGroup, true,
         0.75f, none, true},
        {"a group reaching the goal wins", bothWins, bothLosses, none, discardGroup, true, 0.8f, wonByGroups,
         true},
        {"any split group moves the bar, whatever its purpose", bothWins, Lose::TimesUp, none, stayGroup,
         true, 0.25f, none, true},
        {"a group with a result held leaves the bar alone", bothWins, bothLosses, lost, discardGroup, true,
         1.0f, lost, false},
        {"the last group wins by clearing before the bar is looked at", bothWins, bothLosses, none,
         discardGroup, false, 1.0f, won, false},
        {"without the group condition a group only clears", Win::CleanAllStageObject, bothLosses, none,
         discardGroup, true, 1.0f, none, false},
        {"a group destroyed outright moves nothing", bothWins, bothLosses, none, destroyed, true, 1.0f, none,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutcomeRules rules{c.win, c.lose, 0.8f};
        // The goal of 0.8 counts as reached at equality: the row with 0.75 stays undecided, the
        // row with 0.8 wins.
        const auto decision = rules.CheckResult(c.held, c.removed, c.discardLeft, c.groupProgress);
        // Expectations that do not abort let the remaining rows run after a failure, and the trace
        // above names the row that failed.
        EXPECT_EQ(decision.outcome.result, c.expected.result);
        EXPECT_EQ(decision.outcome.reason, c.expected.reason);
        EXPECT_EQ(decision.updatesProgress, c.updatesProgress);
    }
}

// The same order holds when the charges are spent, but here the outcome is never left open: what
// does not win loses with ChargesSpent.
TEST(OutcomeRules, ASpentAttemptWinsByClearingOrByTheGroupGoalAndLosesOtherwise) {
    const struct {
        const char* name;
        Win win;
        bool discardLeft;
        float groupProgress;
        // The flag is compared too. Progress 0.79 against 0.8 loses but must still move the bar,
        // while a win by clearing returns before the bar is considered.
        OutcomeRules::Decision expected;
    } cases[] = {
        {"nothing to clear left wins", bothWins, false, 0.0f, {won, false}},
        {"the group goal reached wins", bothWins, true, 0.8f, {wonByGroups, true}},
        {"short of the goal loses, after the bar moved",
         bothWins,
         true,
         0.79f,
         {{Result::Lose, Reason::ChargesSpent}, true}},
        {"without the group condition a box left loses at once",
         Win::CleanAllStageObject,
         true,
         1.0f,
         {{Result::Lose, Reason::ChargesSpent}, false}},
        {"without the clearing condition an empty stage still needs the goal",
         Win::DestroyGroupGreatSetting,
         false,
         0.5f,
         {{Result::Lose, Reason::ChargesSpent}, true}},
        {"no win condition at all loses",
         Win::None,
         false,
         1.0f,
         {{Result::Lose, Reason::ChargesSpent}, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OutcomeRules rules{c.win, bothLosses, 0.8f};
        EXPECT_EQ(rules.CheckPlaceEndResult(c.discardLeft, c.groupProgress), c.expected);
    }
}

// The rows fit 1 - left / (count * goal), held at zero. With 5 groups and goal 0.8 the divisor is
// 4, so 3 left gives 1 - 3/4 = 0.25 and 5 left gives -0.25, raised to 0. A count or goal of zero
// makes the divisor zero, and the expected progress is then 0.
TEST(OutcomeRules, TheGroupProgressCountsTheGroupsBrokenAgainstTheGoal) {
    const struct {
        // Unsigned, unlike the count: for the row with 9 left of 5, a difference taken in this
        // type would wrap to a huge number instead of going below zero.
        std::size_t left;
        std::int32_t count;
        float goal;
        float expected;
    } cases[] = {
        {5, 5, 0.8f, 0.0f}, {4, 5, 0.8f, 0.0f}, {3, 5, 0.8f, 0.25f}, {1, 5, 0.8f, 0.75f}, {0, 5, 0.8f, 1.0f},
        {0, 0, 0.8f, 0.0f}, {2, 4, 0.5f, 0.0f}, {1, 4, 0.5f, 0.5f},  {0, 4, 0.0f, 0.0f},  {9, 5, 0.8f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << " of " << c.count << " left, goal " << c.goal);
        // 0.8f has no exact binary form, so the quotients are compared with a small tolerance.
        EXPECT_NEAR(OutcomeRules::GroupProgress(c.left, c.count, c.goal), c.expected, 1e-6f);
    }
}

// The argument is the time left, not the time played. Zero already ends the attempt, and a frame
// that steps past the end, such as -2.5, must end it as well.
TEST(OutcomeRules, TheClockEndsTheAttemptAtZeroOnlyWhenItCanLose) {
    const OutcomeRules withClock{bothWins, bothLosses, 0.8f};
    const OutcomeRules withoutClock{bothWins, Lose::CleanNeedStayStageObject, 0.8f};
    EXPECT_FALSE(withClock.TimeIsUp(0.01f));
    EXPECT_TRUE(withClock.TimeIsUp(0.0f));
    EXPECT_TRUE(withClock.TimeIsUp(-2.5f));
    EXPECT_FALSE(withoutClock.TimeIsUp(-2.5f));
}

} // namespace
