/*
 * Follows whole attempts from the first tap to the result and on to the next stage, with physics
 * running. Tests start a stage list, some with a stored level or a seed, tap an object or the sky,
 * wait with RunUntil for a result within a time limit, and then restart or continue. They compare
 * controller state, analytics reports and the stored level. Reports and log lines pile up during a
 * run, so tests clear them just before the action they examine. Stage indexes and the stored level
 * count from 0, while reports and the stage label count from 1.
 */
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/label.hpp"
#include "game_test_support.hpp"
#include "stage/stage_controller.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <ostream>
#include <string>

using ::testing::ElementsAre;
using Result = GamePlayController::GameResult;

namespace {

class LevelFlow : public GameTest {
protected:
    /// Taps the front of the one-box fixture's box: the charge lands on its face towards the camera
    /// and the blast throws it off the far edge of the island.
    void WinOneBoxStage() {
        TapObject("Box");
        // Six seconds cover the fuse, which takes up to one second, and the flight. A failed
        // ASSERT leaves only this helper and not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::Win; }, FramesIn(6.0f)))
            << "the box did not reach the water";
    }

    /// Waits until the result panel shows (after its 0.5 s pause).
    void WaitForPanel() {
        ASSERT_TRUE(RunUntil([&] { return Controller().resultContainer->GetObject().IsEnabledInTree(); },
                             FramesIn(2.0f)));
    }
};

TEST_F(LevelFlow, ATapPlacesAChargeWhoseFuseThrowsTheBoxIntoTheWaterAndWins) {
    Start({{fixture::oneBox, 3}});
    Frames(10);
    const auto box = FindStageObject("Box");
    ASSERT_TRUE(box);
    TapObject("Box");
    Frames(1);
    EXPECT_EQ(Controller().placeTNTTimes, 1);
    EXPECT_EQ(Controller().tntTimesText->text, "x 2");
    ASSERT_EQ(Controller().targets().size(), 2u) << "the charge is registered";
    // The fuse is measured from just after the tap to the frame that sees the explosion. It lasts
    // between 0.8 and 1.0 seconds, and since both readings fall on frame boundaries, each limit is
    // widened by one frame.
    const double tapTime = GetScene().Clock().Time();

    ASSERT_TRUE(RunUntil([&] { return ExplosionCount() == 1; }, FramesIn(1.2f)));
    const double fuse = GetScene().Clock().Time() - tapTime;
    EXPECT_GE(fuse, 0.8 - 1.0 / fps);
    EXPECT_LE(fuse, 1.0 + 1.0 / fps);

    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::Win; }, FramesIn(5.0f)));
    EXPECT_TRUE(Controller().targets().empty());
    // The box has left the targets but its object still exists, so its height can be read through
    // the ref taken earlier.
    EXPECT_LT(box->GetTransform().Position().y, 0.5f) << "the box is below the island's top, in the water";
    WaitForPanel();
    EXPECT_TRUE(Controller().winText->IsEnabledSelf());
    EXPECT_FALSE(Controller().loseText->IsEnabledSelf());
}

TEST_F(LevelFlow, RestartAfterAWinReportsCompleteAdvancesStoresAndReportsTheNextStarted) {
    Start({{fixture::oneBox, 3}, {fixture::farBox, 5}});
    Frames(5);
    WinOneBoxStage();
    WaitForPanel();
    // One charge must be spent by now, so that the zero after the restart proves a reset and not a
    // count that never moved.
    ASSERT_EQ(Controller().placeTNTTimes, 1);
    analytics->Clear();
    Click("RestartButton");
    Frames(2);
    EXPECT_THAT(Reports(), ElementsAre("level_complete 1", "level_started 2"));
    EXPECT_EQ(Controller().currentStageIndex(), 1);
    EXPECT_EQ(Controller().stageIdText->text, "2");
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_TRUE(FindStageObject("Box")) << "the far-box stage is in play";
    EXPECT_EQ(Controller().currentStage->GetObject().Name(), "Faraway");
    EXPECT_FALSE(Controller().resultContainer->GetObject().IsEnabledSelf());
    EXPECT_EQ(Controller().placeTNTTimes, 0) << "the new stage's allowance is whole";
    EXPECT_EQ(Controller().placeTNTTimeLimit, 5);
    EXPECT_EQ(Controller().tntTimesText->text, "x 5");
    Frames(1);
    EXPECT_EQ(Controller().gameResult, Result::None);
}

TEST_F(LevelFlow, AChargeStillBurningAtARestartIsRegisteredAgainAndExplodesInTheNextStage) {
    Start({{fixture::heavyBox, 3}});
    Frames(5);
    TapObject("Anvil");
    // At 0.3 seconds the charge is still burning, as the shortest fuse is about 0.8. It was
    // registered after the anvil and so is the last target. The result is undecided, so the
    // restart replays this stage, and the charge has to outlive the old copy of it.
    Frames(FramesIn(0.3f));
    ASSERT_EQ(Controller().targets().size(), 2u);
    const auto charge = Controller().targets().back();
    Controller().restartButton->Click();
    Frames(1);
    const auto& targets = Controller().targets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), charge), targets.end()) << "registered again";
    EXPECT_EQ(charge->GetObject().Parent(), Controller().targetsRoot.Get());
    // Counted from the tap this allows about 1.3 seconds, well past the longest fuse.
    ASSERT_TRUE(RunUntil([&] { return ExplosionCount() == 1; }, FramesIn(1.0f)));
    EXPECT_FALSE(charge);
}

TEST_F(LevelFlow, RestartAfterALossReplaysTheSameStageAndReportsFailedThenRestart) {
    Start({{fixture::stayAtEdge, 3}, {fixture::farBox, 3}});
    Frames(5);
    TapObject("Keeper");
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::Lose; }, FramesIn(6.0f)));
    WaitForPanel();
    EXPECT_TRUE(Controller().loseText->IsEnabledSelf());
    analytics->Clear();
    log.Clear();
    Click("RestartButton");
    Frames(2);
    EXPECT_THAT(Reports(), ElementsAre("level_failed 1", "level_restart 1"));
    EXPECT_THAT(AnalyticsLines(),
                ElementsAre("[Orvane Analytics] Failed. Level 1", "[Orvane Analytics] Restart. Level 1"));
    EXPECT_EQ(Controller().currentStageIndex(), 0);
    EXPECT_EQ(StoredLevel(), std::nullopt) << "nothing is stored after a loss";
    EXPECT_EQ(Controller().currentStage->GetObject().Name(), "StayAtEdge");
    // The keeper and the box are both back, although the keeper was lost in the attempt before.
    EXPECT_EQ(Controller().targets().size(), 2u);
}

TEST_F(LevelFlow, AWinOnTheLastStageWrapsToTheFirstAndStoresZero) {
    // The second argument is the stored level, so play begins on the last of two stages. A win
    // there would lead to index 2, which wraps to 0, and that 0 must be stored.
    Start({{fixture::farBox, 3}, {fixture::oneBox, 3}}, 1);
    Frames(5);
    ASSERT_EQ(Controller().currentStageIndex(), 1);
    WinOneBoxStage();
    WaitForPanel();
    Click("RestartButton");
    Frames(2);
    EXPECT_EQ(Controller().currentStageIndex(), 0);
    EXPECT_EQ(StoredLevel(), 0);
    EXPECT_EQ(Controller().stageIdText->text, "1");
}

TEST_F(LevelFlow, ARestartWhileNothingIsDecidedReplaysTheSameStageAndReportsNothing) {
    Start({{fixture::oneBox, 3}, {fixture::farBox, 3}});
    Frames(5);
    analytics->Clear();
    Controller().restartButton->Click();
    Frames(2);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Controller().currentStageIndex(), 0);
    EXPECT_EQ(Controller().currentStage->GetObject().Name(), "OneBox");
    EXPECT_EQ(Controller().targets().size(), 1u) << "the old copy is gone, the new one registered";
}

struct StoredLevelCase : BwTesting::NamedCase {
    int stored;
    int expectedIndex;
};

// Test lists show a case by its name.
class StoredLevels : public GameTest, public ::testing::WithParamInterface<StoredLevelCase> {};

TEST_P(StoredLevels, TheGameStartsOnTheStoredLevelTakenIntoRange) {
    // The expected indexes hold for exactly five stages. The index is the stored number modulo
    // five, brought up to zero or more: 7 gives 2, while -7 leaves a remainder of -2 in C++ and
    // becomes 3 once five is added.
    Start({{fixture::oneBox, 3},
           {fixture::farBox, 3},
           {fixture::heavyBox, 3},
           {fixture::stayAtEdge, 3},
           {fixture::twoCharges, 3}},
          GetParam().stored);
    const int index = GetParam().expectedIndex;
    EXPECT_EQ(Controller().currentStageIndex(), index);
    EXPECT_EQ(Controller().stageIdText->text, std::to_string(index + 1));
    EXPECT_THAT(Reports(), ElementsAre("level_started " + std::to_string(index + 1)));
    EXPECT_THAT(AnalyticsLines(),
                ElementsAre("[Orvane Analytics] Started. Level " + std::to_string(index + 1)));
}

// A list of five stages.
INSTANTIATE_TEST_SUITE_P(FiveStages, StoredLevels,
                         ::testing::Values(StoredLevelCase{"TheFirst", 0, 0},
                                           StoredLevelCase{"TheLast", 4, 4},
                                           StoredLevelCase{"OneBeyondTheLastWrapsToTheFirst", 5, 0},
                                           StoredLevelCase{"FurtherBeyondWrapsOnward", 7, 2},
                                           StoredLevelCase{"MinusOneIsTheLast", -1, 4},
                                           StoredLevelCase{"FurtherBelowZeroWrapsBackward", -7, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFlow, WithoutAStoredLevelTheGameStartsOnTheFirstStage) {
    // An empty list leaves the game's own stages in place, and no stored level is given.
    Start({});
    EXPECT_EQ(Controller().currentStageIndex(), 0);
    EXPECT_THAT(Reports(), ElementsAre("level_started 1"));
}

TEST_F(LevelFlow, EnteringAStageShowsItsWholeAllowanceAndLogsTheEntry) {
    // No frame is stepped after Start, so the counters, the labels and the log entry must be in
    // place when it returns.
    Start({{fixture::oneBox, 4}});
    EXPECT_EQ(Controller().placeTNTTimeLimit, 4);
    EXPECT_EQ(Controller().placeTNTTimes, 0);
    EXPECT_EQ(Controller().tntTimesText->text, "x 4");
    EXPECT_EQ(Controller().progressText->text, "0%");
    EXPECT_THAT(log.Messages(Engine::LogLevel::Info),
                ::testing::Contains("Enter Stage OneBox, Stage Object * 1"));
}

TEST_F(LevelFlow, TheStageIsTurnedByAWholeNumberOfQuarterTurns) {
    for (int turns = 0; turns < 3; ++turns) {
        Start({{fixture::farBox, 3}}, std::nullopt, SeedForTurn(turns));
        const glm::vec3 forward = Controller().currentStage->GetTransform().Forward();
        // The angle is measured about the vertical axis, from +z towards +x. atan2 answers between
        // -180 and 180, so adding 360 and taking the remainder maps a half turn to 180 whether it
        // came out as -180 or as 180.
        const float angle = glm::degrees(std::atan2(forward.x, forward.z));
        EXPECT_NEAR(std::fmod(angle + 360.0f, 360.0f), 90.0f * static_cast<float>(turns), 0.01f) << turns;
    }
}

TEST_F(LevelFlow, TheClockStandsStillUntilTheFirstTapEvenOneThatHitsNothing) {
    Start({{fixture::farBox, 3}});
    Frames(FramesIn(2.0f));
    EXPECT_EQ(Controller().gamePlayTime, 0.0f);
    EXPECT_EQ(Controller().timeText->text, "15");
    EXPECT_TRUE(Controller().timeText->GetObject().Parent()->IsEnabledSelf()) << "the time panel shows";
    Session().ScheduleTap(Session().FrameNumber() + 1, {360.0f, 5.0f}); // the sky
    Frames(FramesIn(1.0f));
    EXPECT_TRUE(Controller().hasFirstClick);
    EXPECT_EQ(Controller().placeTNTTimes, 0);
    // The tolerance of two frames allows for the frame on which the tap lands, before which the
    // clock does not count.
    EXPECT_NEAR(Controller().gamePlayTime, 1.0f, 2.0f / fps);
    EXPECT_EQ(Controller().timeText->text, "14");
}

TEST_F(LevelFlow, TheClockEndsTheAttemptFrozenAndContinueResumesItAfterTheAdvert) {
    Start({{fixture::heavyBox, 3}});
    Frames(3);
    TapObject("Anvil");
    ASSERT_TRUE(RunUntil([&] { return Controller().gameResult == Result::TimesUp; }, FramesIn(16.0f)));
    EXPECT_NEAR(Controller().gamePlayTime, 15.0f, 2.0f / fps);
    auto& physics = Engine::PhysicsWorld::Of(GetScene());
    EXPECT_FALSE(physics.AutoSimulation());
    EXPECT_EQ(Controller().timeText->text, "0");
    // Taken in the frame where the time runs out. The panel appears one frame later with the count
    // unchanged, which shows that the freeze comes with the result and does not wait for the
    // panel.
    const auto steps = physics.StepCount();
    Frames(1);
    EXPECT_TRUE(Controller().resultContainer->GetObject().IsEnabledSelf()) << "shown in the next frame";
    EXPECT_TRUE(Controller().timeUpText->IsEnabledSelf());
    EXPECT_EQ(physics.StepCount(), steps) << "physics is frozen";
    const glm::vec3 anvilAt = FindStageObject("Anvil")->GetTransform().Position();

    analytics->Clear();
    Click("ContinueButton");
    Frames(1);
    EXPECT_THAT(Reports(), ElementsAre("reward_video_started 1 Continue"));
    EXPECT_TRUE(Controller().adSim->GetObject().IsEnabledSelf());
    // Together with the frame after the click this is still about half a second short of the
    // advert's 15 seconds, so neither the reward nor the physics may have come back yet.
    Frames(FramesIn(14.5f));
    EXPECT_FALSE(physics.AutoSimulation()) << "still frozen while the advert runs";
    ASSERT_TRUE(RunUntil([&] { return !Controller().adSim->GetObject().IsEnabledSelf(); }, FramesIn(1.0f)));
    EXPECT_THAT(Reports(),
                ElementsAre("reward_video_started 1 Continue", "reward_video_reward_received 1 Continue"));
    EXPECT_THAT(AnalyticsLines(), ::testing::Contains("[Orvane Analytics] Continue Success. Level 1"));
    EXPECT_TRUE(physics.AutoSimulation());
    Frames(1);
    EXPECT_EQ(Controller().gameResult, Result::None) << "from the new attempt's first step";
    // Still zero because the clock waits for a first tap again, even though physics is already
    // back on.
    EXPECT_EQ(Controller().gamePlayTime, 0.0f);
    EXPECT_FALSE(Controller().resultContainer->GetObject().IsEnabledSelf());
    EXPECT_EQ(FindStageObject("Anvil")->GetTransform().Position(), anvilAt) << "the stage is as it was";
    EXPECT_EQ(Controller().placeTNTTimes, 1) << "the charge placed stays spent";
    EXPECT_EQ(Controller().timeText->text, "15");
    Frames(2);
    EXPECT_GT(physics.StepCount(), steps);
}

} // namespace
