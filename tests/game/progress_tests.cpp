// What the device remembers beside the level: the furthest stage, the best stars, the tutorial and
// the sound switch; older, damaged and corrupt files; and the stage map never lowering the level.
#include "engine/core/scene.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_menus.hpp"
#include "game/player_progress.hpp"
#include "game/replay.hpp"
#include "game/ui_stage_map_tile.hpp"
#include "game_test_support.hpp"
#include "tests/named_case.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;

// One star for a win, a second for a charge left, a third if at least half the clock is left as
// well. Of 15 seconds, 7.5 is enough and 7 is not. Time alone earns nothing: a full clock with no
// charge left still gives one star.
struct StarsCase : BwTesting::NamedCase {
    bool won;
    int chargesLeft;
    float timeLeft;
    int stars;
};

class StarsRule : public ::testing::TestWithParam<StarsCase> {};

// Reads the file from disk rather than asking the game, so it shows what a restart would find. A
// missing file gives a null value, and unreadable text gives a discarded value instead of an
// exception.
nlohmann::json StoredFile(const std::filesystem::path& dataDir) {
    std::ifstream file(dataDir / "settings.json");
    return file ? nlohmann::json::parse(file, nullptr, false) : nlohmann::json();
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on file before a
    // game starts and reads it.
    std::ofstream(file) << text;
}

class ProgressTest : public GameTest {
protected:
    /// Plays the first stage's shipped winning replay to its result panel.
    void WinTheFirstStage() {
        const Replay replay =
            LoadReplay(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "replays" / "stage01.replay");
        // The replay counts its frames from its own beginning, so they are shifted by the frames
        // the session has already run.
        const std::int64_t start = Session().FrameNumber();
        for (const ReplayTap& tap : replay.taps) {
            Session().ScheduleTap(start + tap.frame, tap.position, tap.holdFrames);
        }
        // A failed assertion leaves only this helper, which must return void for that; the calling
        // test goes on.
        ASSERT_TRUE(RunUntil([&] { return Controller().resultContainer->GetObject().IsEnabledSelf(); }, 600));
        ASSERT_EQ(Controller().gameResult, Result::Win);
    }

    /// Forces a win of the stage in play and shows its panel.
    void ForceWin() {
        // Writes the decision straight into the controller, then waits for the panel to come up in
        // the normal way, because the restart button is used after it.
        Controller().gameResult = Result::Win;
        Controller().resultReason = GamePlayController::ResultReason::AllCleared;
        ASSERT_TRUE(RunUntil([&] { return Controller().resultContainer->GetObject().IsEnabledSelf(); }, 120));
    }

    std::vector<Engine::Ref<UI_StageMapTile>> Tiles() { return GetScene().FindComponents<UI_StageMapTile>(); }

    // Tiles are numbered from 1 while stage indices start at 0, so tile 2 is index 1. A tile that
    // is not found counts as not playable.
    bool TilePlayable(int number) {
        const auto tile = GetScene().FindObject("StageTile" + std::to_string(number));
        return tile && tile->Find<Engine::Button>()->interactable;
    }
};

} // namespace

TEST_P(StarsRule, GivesTheStarsOfTheRule) {
    const StarsCase& c = GetParam();
    EXPECT_EQ(PlayerProgress::StarsFor(c.won, c.chargesLeft, c.timeLeft, 15.0f), c.stars);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StarsRule,
    ::testing::Values(StarsCase{"ALossHasNone", false, 3, 15.0f, 0},
                      StarsCase{"AWinWithEveryChargeSpentHasOne", true, 0, 14.0f, 1},
                      StarsCase{"AWinWithAChargeLeftHasTwo", true, 1, 7.0f, 2},
                      StarsCase{"AWinWithAChargeAndExactlyHalfTheClockHasThree", true, 1, 7.5f, 3},
                      StarsCase{"AWinWithChargesAndTheWholeClockHasThree", true, 2, 15.0f, 3},
                      StarsCase{"HalfTheClockWithoutAChargeIsStillOne", true, 0, 15.0f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerProgress, AnOlderFileWithOnlyTheLevelMakesThatLevelTheFurthestAndKnowsNothingElse) {
    Engine::SettingsStore store;
    // Stored levels are indices: 4 is the fifth stage. With no furthest stage stored the level
    // stands in for it, which opens indices 0 to 4 of the 12.
    store.WriteInt("level", 4);
    const PlayerProgress progress(store, 12);
    EXPECT_EQ(progress.Furthest(), 4);
    EXPECT_TRUE(progress.MayPlay(0));
    EXPECT_TRUE(progress.MayPlay(4));
    EXPECT_FALSE(progress.MayPlay(5));
    EXPECT_EQ(progress.Stars(2), 0);
    EXPECT_FALSE(progress.TutorialShown());
    EXPECT_TRUE(progress.SoundOn());
}

TEST(PlayerProgress, ValuesOutOfRangeAreTakenIntoRangeAndTheBestStarsAreKept) {
    Engine::SettingsStore store;
    store.WriteInt("level", -1);
    store.WriteInt("furthest", 99);
    // Star keys count from 1 and the calls from 0, so this is stage index 0. Its 7 is read as 3,
    // and the -3 of the next key as 0.
    store.WriteInt("stars.1", 7);
    store.WriteInt("stars.2", -3);
    PlayerProgress progress(store, 12);
    // A negative level goes to the last index, 11 of 12 stages, not to 0. The furthest stage of 99
    // is cut to the same 11.
    EXPECT_EQ(progress.Level(), 11) << "as the level flow takes a negative level";
    EXPECT_EQ(progress.Furthest(), 11);
    EXPECT_FALSE(progress.MayPlay(12));
    EXPECT_FALSE(progress.MayPlay(-1));
    EXPECT_EQ(progress.Stars(0), 3);
    EXPECT_EQ(progress.Stars(1), 0);

    // Returns true only if the stored best was raised. From 0, two stars are recorded; then 1 and
    // another 2 change nothing, and 3 is recorded again.
    EXPECT_TRUE(progress.RecordStars(1, 2));
    EXPECT_FALSE(progress.RecordStars(1, 1)) << "a worse result keeps the best";
    EXPECT_FALSE(progress.RecordStars(1, 2));
    EXPECT_EQ(store.ReadInt("stars.2"), 2);
    EXPECT_TRUE(progress.RecordStars(1, 3));
    EXPECT_EQ(progress.Stars(1), 3);
    EXPECT_FALSE(progress.RecordStars(40, 3)) << "no stage of that number";
}

TEST_F(ProgressTest, StarsAndTheFurthestStageSurviveARestartOfTheGame) {
    // The replay's own seed is passed on, so that its taps meet the same random choices as when it
    // was recorded.
    Start({}, std::nullopt,
          LoadReplay(std::filesystem::path(BW_SOURCE_DIR) / "assets/replays/stage01.replay").seed);
    WinTheFirstStage();
    const int stars = Controller().lastStars;
    EXPECT_GE(stars, 1);
    EXPECT_EQ(StoredFile(dataDir)["stars.1"], stars) << "stars are stored as the panel shows them";
    // After a win this button moves on to the next stage, which is what stores level and furthest
    // as index 1.
    Click("RestartButton");
    Frames(2);
    const nlohmann::json stored = StoredFile(dataDir);
    EXPECT_EQ(stored["level"], 1);
    EXPECT_EQ(stored["furthest"], 1);

    // Must be set before Start. With no level given, the game reads the file the first run left in
    // the data directory, so this stands for a restart.
    startOnTitle = true;
    Start({}, std::nullopt);
    EXPECT_EQ(Controller().currentStageIndex(), 1);
    Click("StagesButton");
    Frames(1);
    ASSERT_EQ(Tiles().size(), static_cast<std::size_t>(Controller().stageSetting->StageCount()));
    // Furthest index 1 opens tiles 1 and 2; tile 3 is the first one closed.
    EXPECT_TRUE(TilePlayable(1));
    EXPECT_TRUE(TilePlayable(2));
    EXPECT_FALSE(TilePlayable(3));
    const auto first = GetScene().FindObject("StageTile1")->Find<UI_StageMapTile>();
    const Engine::Image* marks[] = {first->star1.Get(), first->star2.Get(), first->star3.Get()};
    for (int i = 0; i < 3; ++i) {
        // The marks fill from the left: with 2 stars the first two are lit and the third is not.
        EXPECT_EQ(marks[i]->sprite->Name(), i < stars ? "Star" : "StarUnlit") << "star " << i + 1;
    }
}

TEST_F(ProgressTest, AnOlderFileWithoutTheNewKeysOpensTheMapUpToItsLevel) {
    startOnTitle = true;
    // Only a level is stored here, index 3, so the map must open tiles 1 to 4.
    Start({}, 3);
    Click("StagesButton");
    Frames(1);
    for (int number = 1; number <= 12; ++number) {
        EXPECT_EQ(TilePlayable(number), number <= 4) << "stage " << number;
    }
    const auto tile = GetScene().FindObject("StageTile2")->Find<UI_StageMapTile>();
    EXPECT_EQ(tile->numberText->text, "2");
    EXPECT_EQ(tile->nameText->text, "Breakfast Towers");
}

TEST_F(ProgressTest, ACorruptFileIsKeptAsideAndTheGameStartsFromTheFirstStageWithOnlyItOpen) {
    // The text breaks off before the second value, so it cannot be parsed. Its level 5 must not be
    // used either: the game starts at index 0 with only tile 1 open.
    WriteFile(dataDir / "settings.json", "{\"level\": 5, \"furthest\": ");
    startOnTitle = true;
    Start({}, std::nullopt);
    EXPECT_EQ(Controller().currentStageIndex(), 0);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "settings.json.corrupt"));
    const auto errors = log.Messages(Engine::LogLevel::Error);
    // One error and no more, so the damage is reported once and does not lead to further ones.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("is corrupt"), std::string::npos);
    Click("StagesButton");
    Frames(1);
    EXPECT_TRUE(TilePlayable(1));
    EXPECT_FALSE(TilePlayable(2));
}

TEST_F(ProgressTest, ReplayingStageTwoFromTheMapAfterReachingStageFiveKeepsLevelFive) {
    startOnTitle = true;
    // Index 4 is stage 5, so tile 6 lies one beyond the furthest and clicking it must change
    // nothing.
    Start({}, 4);
    const auto reportsBefore = Reports().size();
    Click("StagesButton");
    Frames(1);
    Click("StageTile6");
    Frames(1);
    EXPECT_EQ(Controller().currentStageIndex(), 4) << "a stage beyond the furthest is not played";
    Click("StageTile2");
    Frames(1);
    ASSERT_EQ(Controller().currentStageIndex(), 1);
    EXPECT_EQ(GetScene().Clock().TimeScale(), 1.0f) << "the map closes and play goes on";
    // Shows that choosing the tile sent a report, so the last one read next is not left over from
    // the start.
    ASSERT_GT(Reports().size(), reportsBefore);
    EXPECT_EQ(Reports().back(), "level_started 2");

    ForceWin();
    Click("RestartButton");
    Frames(2);
    EXPECT_EQ(Controller().currentStageIndex(), 2) << "play moves on to stage 3";
    // Stage 2 lies below the stored level, so winning it moves play to index 2 but leaves level
    // and furthest at 4. Storing the stage in play would set the player back.
    EXPECT_EQ(StoredLevel(), 4) << "the stored level stays at stage 5";
    EXPECT_EQ(StoredFile(dataDir)["furthest"], 4);
    EXPECT_EQ(Reports().back(), "level_started 3");

    // A restart of the game goes back to stage 5.
    startOnTitle = false;
    Start({}, std::nullopt);
    EXPECT_EQ(Controller().currentStageIndex(), 4);
}

// The counterpart of the replayed stage: here the stage won is the stored one, index 4, so both
// values move on to 5.
TEST_F(ProgressTest, AWinOnTheStoredLevelStillMovesTheLevelAndTheFurthestOn) {
    Start({}, 4);
    Frames(2);
    ForceWin();
    Click("RestartButton");
    Frames(2);
    EXPECT_EQ(StoredLevel(), 5);
    EXPECT_EQ(StoredFile(dataDir)["furthest"], 5);
}
