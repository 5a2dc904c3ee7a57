/*
 * Plays attempts through the running game and checks how they end. Start loads a fixture stage
 * with a number of charges, then Frames or RunUntil advance the session while objects are removed,
 * tapped or destroyed. The controller holds the decision in gameResult and shows the result panel
 * as a later step, so the tests read the two separately. Some tests go the whole way from tap
 * through explosion to the water; others call single steps, such as RemoveTarget or UpdateTime, to
 * reach a state without playing up to it.
 */
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "game_test_support.hpp"
#include "stage/stage_object_split_group.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <ostream>
#include <string>

namespace {

using Result = GamePlayController::GameResult;

// Shared by the tests here and by the parameterised suites, which derive from it to add their case
// type.
class Outcome : public GameTest {
protected:
    // Tells whether the panel itself is switched on, which is not the same as having a result:
    // gameResult is set first and the panel follows within about 0.6 seconds.
    bool PanelShown() { return Controller().resultContainer->GetObject().IsEnabledSelf(); }
};

// Two removals in order, with the result that must be held after each one.
struct ReplacementCase : BwTesting::NamedCase {
    const char* firstRemoved;
    Result afterFirst;
    const char* secondRemoved;
    Result afterSecond;
};

// Test lists show a case by its name.
class ResultReplacement : public Outcome, public ::testing::WithParamInterface<ReplacementCase> {};

TEST_P(ResultReplacement, ALaterRemovalReplacesTheResultHeld) {
    // This stage has one object that must go, FarBox, and one that must stay, Keeper. Removing
    // either one alone therefore decides the attempt.
    Start({{fixture::stayAtEdge, 3}});
    Frames(2);
    const auto& c = GetParam();
    Controller().RemoveTarget(FindStageObject(c.firstRemoved));
    EXPECT_EQ(Controller().gameResult, c.afterFirst);
    // No frame passes between the two calls, so the decision is made inside RemoveTarget. A result
    // already held does not block it: a win becomes a loss and a loss becomes a win.
    Controller().RemoveTarget(FindStageObject(c.secondRemoved));
    EXPECT_EQ(Controller().gameResult, c.afterSecond);
}

// The name generator turns the case name into part of the test name, so it must be unique and made
// of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, ResultReplacement,
                         ::testing::Values(ReplacementCase{"AStayObjectAfterAWinLoses", "FarBox", Result::Win,
                                                           "Keeper", Result::Lose},
                                           ReplacementCase{"TheLastDiscardObjectAfterALossWins", "Keeper",
                                                           Result::Lose, "FarBox", Result::Win}),
                         [](const auto& info) { return std::string(info.param.name); });

// One of three charges is used and FarBox remains, so neither spent charges nor a cleared stage
// can explain the result. Only the loss of Keeper does.
TEST_F(Outcome, AStayObjectInTheWaterLoses) {
    Start({{fixture::stayAtEdge, 3}});
    Frames(5);
    TapObject("Keeper");
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::Lose; }, FramesIn(6.0f)));
    EXPECT_TRUE(FindStageObject("FarBox")) << "the box that must go is still there";
}

TEST_F(Outcome, TheGroupProgressFollowsTheGroupsLeftAndWinsOnlyWhenItReachesTheGoal) {
    Start({{fixture::fiveGroups, 3}});
    Frames(2);
    // The expected numbers below hold only for five groups and a goal of 0.8, so the test stops
    // here if the stage differs.
    ASSERT_EQ(Controller().groupCount, 5);
    ASSERT_FLOAT_EQ(Controller().groupWinProgress, 0.8f);
    // Removing groups leaves 4, 3, 1 and 0 of them.
    const std::vector<std::vector<int>> removals = {{0}, {1}, {2, 3}, {4}};
    // Progress is 1 - left / (5 * 0.8): 4 left gives 0, 3 left 0.25, 1 left 0.75 and 0 left 1. The
    // third step removes two groups, so it passes over 0.5, and its 0.75 is still short of the
    // goal.
    const float expected[] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (std::size_t step = 0; step < removals.size(); ++step) {
        for (int group : removals[step]) {
            Controller().RemoveTarget(FindStageObject("Group" + std::to_string(group)));
        }
        EXPECT_NEAR(Controller().GroupProgress(), expected[step], 1e-6f) << step;
        EXPECT_EQ(Controller().gameResult, step + 1 < removals.size() ? Result::None : Result::Win) << step;
    }
}

TEST_F(Outcome, TheProgressBarTweensFiveSecondsPerUnitAndItsTextFollowsTheGoal) {
    Start({{fixture::fiveGroups, 3}});
    Frames(2);
    // The first group only brings the progress to 0, as 4 left of 5 is the starting point of the
    // scale. The second one brings it to 0.25 and gives the bar a distance to travel.
    Controller().RemoveTarget(FindStageObject("Group0"));
    Controller().RemoveTarget(FindStageObject("Group1"));
    // 0 -> 0.25 takes 1.25 s.
    Frames(FramesIn(0.6f));
    const float midway = Controller().progressSlider->Value();
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 0.25f);
    // 0.6 and 0.65 seconds add up to the full 1.25, and the extra frame leaves room for rounding
    // to whole frames.
    Frames(FramesIn(0.65f) + 1);
    EXPECT_FLOAT_EQ(Controller().progressSlider->Value(), 0.25f);
    // The bar shows raw progress while the text shows it as a share of the goal: 0.3125, written
    // as whole percent.
    EXPECT_EQ(Controller().progressText->text, "31%") << "0.25 / 0.8";
    EXPECT_FALSE(Controller().progressTween.IsActive());
}

TEST_F(Outcome, ANewProgressUpdateKillsTheRunningTweenWhereItStands) {
    Start({{fixture::fiveGroups, 3}});
    Frames(2);
    Controller().RemoveTarget(FindStageObject("Group0"));
    Controller().RemoveTarget(FindStageObject("Group1"));
    // Half a second into a tween of 1.25 seconds, the bar stands between 0 and 0.25.
    Frames(FramesIn(0.5f));
    const float standing = Controller().progressSlider->Value();
    Controller().RemoveTarget(FindStageObject("Group2"));
    // Read right after the removal, with no frame in between. Completing the old tween instead of
    // killing it would put the bar at 0.25 here.
    EXPECT_FLOAT_EQ(Controller().progressSlider->Value(), standing) << "no jump to the old end";
    // The new end is 0.5, with 2 groups left. At five seconds per unit the way there takes at most
    // 2.5 seconds, so 3 are enough.
    Frames(FramesIn(3.0f));
    EXPECT_FLOAT_EQ(Controller().progressSlider->Value(), 0.5f);
}

TEST_F(Outcome, RemovingAGroupOnceTheResultIsSetLeavesTheBarAlone) {
    Start({{fixture::fiveGroups, 3}});
    Frames(2);
    // Set by hand so that a result is held before the groups go. Without it these two removals
    // would send the bar towards 0.25, and it would have moved visibly within the second that
    // follows.
    Controller().gameResult = Result::Lose;
    Controller().RemoveTarget(FindStageObject("Group0"));
    Controller().RemoveTarget(FindStageObject("Group1"));
    Frames(FramesIn(1.0f));
    EXPECT_EQ(Controller().progressSlider->Value(), 0.0f);
    EXPECT_EQ(Controller().progressText->text, "0%");
}

// The time is what has been played, out of 15 seconds. The text rounds the rest to the nearest
// second: 9.2 leaves 5.8 and shows 6, 14.6 leaves 0.4 and shows 0. Exactly 6 seconds left is still
// white, 5.8 is orange. A text of 0 does not yet mean time is up, which needs the full 15 seconds.
struct ClockCase : BwTesting::NamedCase {
    float time;
    const char* text;
    bool lowTime;
    bool timesUp;
};

// Test lists show a case by its name.
class Clock : public Outcome, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(Clock, TheClockShowsWholeSecondsLeftNeverBelowZeroAndEndsAtZero) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    // Handing the time in directly tests one moment without playing up to it.
    GamePlayControllerAccess::UpdateTime(Controller(), GetParam().time);
    EXPECT_EQ(Controller().timeText->text, GetParam().text);
    const Engine::Color expected =
        GetParam().lowTime ? Engine::Color(1.0f, 0.346352f, 0.0f, 1.0f) : Engine::Color::White();
    EXPECT_EQ(Controller().timeText->color, expected);
    EXPECT_FLOAT_EQ(Controller().timeSlider->MaxValue(), 15.0f);
    // The slider takes the unrounded rest, so at 14.6 seconds it still stands at 0.4 while the
    // text reads 0. Past the end it is held at 0.
    EXPECT_FLOAT_EQ(Controller().timeSlider->Value(), std::max(0.0f, 15.0f - GetParam().time));
    EXPECT_EQ(Controller().gameResult == Result::TimesUp, GetParam().timesUp);
    // Time up also stops the physics, so nothing can fall and change the stage afterwards by
    // simulation.
    EXPECT_EQ(Engine::PhysicsWorld::Of(GetScene()).AutoSimulation(), !GetParam().timesUp);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Clock,
    ::testing::Values(ClockCase{"AtTheStartAllFifteenInWhite", 0.0f, "15", false, false},
                      ClockCase{"AtNineSecondsSixLeftStillWhite", 9.0f, "6", false, false},
                      ClockCase{"PastNineSecondsTheTextTurnsOrange", 9.2f, "6", true, false},
                      ClockCase{"JustBeforeTheEndZeroInOrange", 14.6f, "0", true, false},
                      ClockCase{"AtFifteenSecondsTimeIsUp", 15.0f, "0", true, true},
                      ClockCase{"PastTheEndTheClockStaysAtZero", 17.5f, "0", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outcome, AChangeOfTheClockTextPunchesItsScaleHarderAsTimeRunsOut) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    Session().ScheduleTap(Session().FrameNumber() + 1, {360.0f, 5.0f});
    ASSERT_TRUE(RunUntil([&] { return Controller().timeText->text == "9"; }, FramesIn(8.0f)));
    Frames(3);
    // Three frames after the text changed, the scale must be clearly away from 1. The difference
    // is taken without its sign because a punch may swing to either side.
    EXPECT_GT(std::abs(Controller().timeText->GetTransform().LocalScale().x - 1.0f), 0.05f);
    Frames(FramesIn(0.4f));
    EXPECT_FLOAT_EQ(Controller().timeText->GetTransform().LocalScale().x, 1.0f) << "back at 1 after 0.3 s";
}

TEST_F(Outcome, SpentChargesWithoutAResultWaitForTheStageToSettleThenLose) {
    Start({{fixture::heavyBox, 1}});
    Frames(5);
    TapObject("Anvil");
    Frames(1);
    // Confirms that the tap placed the only charge. If it had missed, the wait below would say
    // nothing about spent charges.
    ASSERT_EQ(Controller().placeTNTTimes, 1);
    Frames(FramesIn(0.7f));
    EXPECT_FALSE(PanelShown()) << "no empty panel while the fuse burns";
    EXPECT_EQ(Controller().gameResult, Result::None);
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult != Result::None; }, FramesIn(6.0f)));
    EXPECT_EQ(Controller().gameResult, Result::Lose) << "the anvil is still there";
    // The result is set but the panel is not up yet; it may take up to 0.6 seconds more.
    EXPECT_FALSE(PanelShown());
    ASSERT_TRUE(RunUntil([&] { return PanelShown(); }, FramesIn(0.6f)));
    EXPECT_TRUE(Controller().loseText->IsEnabledSelf());
}

TEST_F(Outcome, SpentChargesThatStillClearTheStageWin) {
    Start({{fixture::oneBox, 1}});
    Frames(5);
    TapObject("Box");
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult != Result::None; }, FramesIn(6.0f)));
    EXPECT_EQ(Controller().gameResult, Result::Win);
}

// The stage is held by pointer to a fixture string, which must outlive the case. The idle time
// passes before the tap that places the single charge.
struct LateChargeCase : BwTesting::NamedCase {
    const std::string* stage;
    const char* object;
    float idleSeconds;
    Result expected;
};

// Test lists show a case by its name.
class LateLastCharge : public Outcome, public ::testing::WithParamInterface<LateChargeCase> {};

// A player who looks at the stage for a while before placing the last charge: the idle time before
// the first explosion must not count towards settling the attempt.
TEST_P(LateLastCharge, IsDecidedOnlyAfterItExplodesAndNoPanelShowsWhileItsFuseBurns) {
    const auto& c = GetParam();
    Start({{*c.stage, 1}});
    Frames(FramesIn(c.idleSeconds));
    TapObject(c.object);
    Frames(1);
    ASSERT_EQ(Controller().placeTNTTimes, 1);
    // Watched from inside the RunUntil condition, since a result that came too early would no
    // longer show as such once the run has ended. Once false it stays false.
    bool burnedUndecided = true;
    const bool decided = RunUntil(
        [&] {
            // No explosion counted yet means the fuse still burns, and until then neither a result
            // nor the panel may appear.
            if (ExplosionCount() == 0 && (Controller().gameResult != Result::None || PanelShown())) {
                burnedUndecided = false;
            }
            return Controller().gameResult != Result::None;
        },
        FramesIn(8.0f));
    // Checked before the assertion on the decision, so an early result is reported even when the
    // run also fails to decide.
    EXPECT_TRUE(burnedUndecided) << "a result or the panel came while the fuse still burned";
    ASSERT_TRUE(decided);
    EXPECT_EQ(ExplosionCount(), 1u) << "decided before the charge exploded";
    EXPECT_EQ(Controller().gameResult, c.expected);
    ASSERT_TRUE(RunUntil([&] { return PanelShown(); }, FramesIn(0.6f)));
    // A later removal can replace the result held, so it is read again once the panel is up.
    EXPECT_EQ(Controller().gameResult, c.expected) << "the result changed behind the panel";
    EXPECT_TRUE((c.expected == Result::Win ? Controller().winText : Controller().loseText)->IsEnabledSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, LateLastCharge,
                         ::testing::Values(LateChargeCase{"ClearingChargeAfterFiveSecondsWins",
                                                          &fixture::oneBox, "Box", 5.0f, Result::Win},
                                           LateChargeCase{"ClearingChargeAfterFourteenSecondsWins",
                                                          &fixture::oneBox, "Box", 14.0f, Result::Win},
                                           LateChargeCase{"WeakChargeAfterFiveSecondsLoses",
                                                          &fixture::heavyBox, "Anvil", 5.0f, Result::Lose},
                                           LateChargeCase{"WeakChargeAfterFourteenSecondsLoses",
                                                          &fixture::heavyBox, "Anvil", 14.0f, Result::Lose}),
                         [](const auto& info) { return std::string(info.param.name); });

// The named object is the one put back as the only target, not one taken away.
struct SettleCase : BwTesting::NamedCase {
    const char* removed;
    Result expected;
};

// Test lists show a case by its name.
class PlaceEndResult : public Outcome, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(PlaceEndResult, SettlesWinWhenNothingThatMustGoIsLeftAndLoseOtherwise) {
    Start({{fixture::stayAtEdge, 3}});
    Frames(2);
    // Leaves clearing as the only way to win, so the group goal cannot decide these cases.
    Controller().winCondition = GamePlayController::WinCondition::CleanAllStageObject;
    if (*GetParam().removed != '\0') {
        // Emptying the list and adding one object back goes around RemoveTarget, so no removal is
        // judged beforehand and the result comes from the check below alone. With only Keeper
        // registered, nothing that must go is left, and that wins.
        Controller().ClearTargets();
        Controller().AddTarget(FindStageObject(GetParam().removed));
    }
    GamePlayControllerAccess::CheckPlaceEndResult(Controller());
    EXPECT_EQ(Controller().gameResult, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaceEndResult,
                         ::testing::Values(SettleCase{"ADiscardObjectLeftLoses", "", Result::Lose},
                                           SettleCase{"OnlyAStayObjectLeftWins", "Keeper", Result::Win}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Outcome, TheResultPanelPopsInOnRealTimeEvenWhenTheGameIsPaused) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    // With the time scale at 0 a tween on game time would stand still, so the shrinking text below
    // proves that real time drives it.
    GetScene().Clock().SetTimeScale(0.0f);
    GamePlayControllerAccess::ShowResult(Controller(), Result::Lose);
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(Controller().loseText->IsEnabledSelf());
    EXPECT_FALSE(Controller().winText->IsEnabledSelf());
    EXPECT_FALSE(Controller().timeUpText->IsEnabledSelf());
    // The text starts at double size and must be at 1 after 0.35 seconds, the two waits below
    // taken together.
    EXPECT_FLOAT_EQ(Controller().loseText->GetTransform().LocalScale().x, 2.0f);
    Frames(FramesIn(0.15f));
    const float midway = Controller().loseText->GetTransform().LocalScale().x;
    EXPECT_LT(midway, 2.0f);
    Frames(FramesIn(0.2f));
    EXPECT_FLOAT_EQ(Controller().loseText->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(Outcome, AResultOfNoneShowsThePanelWithoutAnyText) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    // The panel opens for this value too; only the choice of text depends on the result.
    GamePlayControllerAccess::ShowResult(Controller(), Result::None);
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(Controller().winText->IsEnabledSelf());
    EXPECT_FALSE(Controller().loseText->IsEnabledSelf());
    EXPECT_FALSE(Controller().timeUpText->IsEnabledSelf());
}

TEST_F(Outcome, AnObjectDestroyedOutrightCountsAsGone) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    GetScene().Destroy(FindStageObject("Box")->GetObject());
    // One frame lets the controller notice the destruction, which did not pass through
    // RemoveTarget. The entry stays in the list, so whatever counts the objects left must skip
    // entries whose object is gone.
    Frames(1);
    EXPECT_EQ(Controller().targets().size(), 1u) << "it stays registered";
    EXPECT_EQ(Controller().gameResult, Result::Win);
}

TEST_F(Outcome, AnObjectFallingIntoTheWaterFlashesAtTheWaterLine) {
    Start({{fixture::oneBox, 3}});
    Frames(5);
    TapObject("Box");
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::Win; }, FramesIn(6.0f)));
    const auto& light = Controller().counterLight;
    EXPECT_TRUE(light->IsPlaying());
    EXPECT_NEAR(light->Origin().y, 0.01f, 1e-4f);
    // The object can still be found after its removal and may have moved since the flash was
    // placed, so x and z are compared loosely, within 0.5.
    const glm::vec3 box = FindStageObject("Box")->GetTransform().Position();
    EXPECT_NEAR(light->Origin().x, box.x, 0.5f);
    EXPECT_NEAR(light->Origin().z, box.z, 0.5f);
}

TEST_F(Outcome, ABodyThatIsNotRegisteredIsIgnoredByTheWater) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    const auto box = FindStageObject("Box");
    Controller().OnTriggerObject(box->rigid);
    EXPECT_EQ(Controller().gameResult, Result::Win);
    // Cleared so that a second decision would show. The first report took the box off the list, so
    // reporting the same body again, or an empty reference, must leave the result at None.
    Controller().gameResult = Result::None;
    Controller().OnTriggerObject(box->rigid);
    Controller().OnTriggerObject({});
    EXPECT_EQ(Controller().gameResult, Result::None) << "the second report finds nothing";
}

} // namespace
