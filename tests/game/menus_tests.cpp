// The screens around the level flow: the title over the stage, pause, the first stage's tutorial
// and the sound switch, in headless runs with real physics.
#include "engine/audio/audio_system.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_menus.hpp"
#include "game/player_progress.hpp"
#include "game/replay.hpp"
#include "game_test_support.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;
using Screen = GameMenus::Screen;
using Step = GameMenus::TutorialStep;

// The replay holds the taps with their frames and the seed that goes with them. The seed decides
// how the stage is turned, so the taps can be relied on to hit their objects only when the game is
// started with that seed.
Replay FirstStageReplay() {
    return LoadReplay(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "replays" / "stage01.replay");
}

class MenusTest : public GameTest {
protected:
    GameMenus& Menus() { return *GetScene().FindComponents<GameMenus>(true).front(); }
    // Without the second argument FindObject passes over hidden objects, so finding the name means
    // that it shows. LabelOf passes true instead, to read buttons on panels that are not open.
    bool Shown(const std::string& name) { return static_cast<bool>(GetScene().FindObject(name)); }
    bool ResultShown() { return Controller().resultContainer->GetObject().IsEnabledSelf(); }
    std::string LabelOf(const std::string& name) {
        return GetScene().FindObject(name, true)->FindBelow<Engine::Label>(true)->text;
    }
    // Reads the settings file itself and not the running game, so it proves what was written. The
    // third parse argument turns exceptions off: a damaged file gives a value that is not an
    // object and, like a missing file or key, yields -1.
    int Stored(const char* key) {
        std::ifstream file(dataDir / "settings.json");
        const auto json = file ? nlohmann::json::parse(file, nullptr, false) : nlohmann::json();
        return json.is_object() && json.contains(key) ? json[key].get<int>() : -1;
    }

    /// Plays the first stage's winning replay from the next frame; returns the frames to its result.
    int PlayTheWinningReplay() {
        const Replay replay = FirstStageReplay();
        // Recorded frames count from the start of the stage, so they are shifted by the current
        // frame number. The returned length is measured from the same origin.
        const std::int64_t start = Session().FrameNumber();
        for (const ReplayTap& tap : replay.taps) {
            Session().ScheduleTap(start + tap.frame, tap.position, tap.holdFrames);
        }
        const bool done = RunUntil([&] { return ResultShown(); }, 600);
        // EXPECT is used because gtest's ASSERT macros return without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(done);
        return static_cast<int>(Session().FrameNumber() - start);
    }
};

} // namespace

TEST_F(MenusTest, ScriptedRunsStartInPlayWithoutTheTitleOrTheTutorial) {
    // startOnTitle keeps its default here, which skips the title. Level 0 is the stage that has
    // the tutorial, so a tutorial that is Off follows from the scripted start and not from the
    // stage.
    Start({}, 0);
    Frames(3);
    EXPECT_EQ(Menus().Showing(), Screen::Play);
    EXPECT_FALSE(Shown("TitlePanel"));
    EXPECT_EQ(GetScene().Clock().TimeScale(), 1.0f);
    EXPECT_TRUE(Shown("PauseButton"));
    EXPECT_TRUE(Shown("TapHint"));
    EXPECT_EQ(Menus().Tutorial(), Step::Off);
    EXPECT_FALSE(Shown("TutorialHand"));
}

TEST_F(MenusTest, TheTitleHoldsTheStageStillAndPlayGoesOnAsIfTheGameHadJustStarted) {
    const Replay replay = FirstStageReplay();
    Start({}, 0, replay.seed);
    // The baseline is the number of frames to the result without a title. The second run has the
    // same stage and seed, so a physics step or a tap that leaked in under the title could show up
    // as a different count.
    const int plain = PlayTheWinningReplay();

    startOnTitle = true;
    analytics->Clear();
    Start({}, 0, replay.seed);
    Frames(40);
    EXPECT_EQ(Menus().Showing(), Screen::Title);
    EXPECT_TRUE(Shown("TitlePanel"));
    EXPECT_FALSE(Shown("TapHint")) << "the title's buttons sit where the hint would";
    EXPECT_FALSE(Shown("PauseButton"));
    EXPECT_EQ(Engine::PhysicsWorld::Of(GetScene()).StepCount(), 0u)
        << "the stage stands still under the title";
    EXPECT_EQ(Reports(), std::vector<std::string>{"level_started 1"}) << "the level flow started as ever";
    // A tap on the title reaches no object.
    Session().ScheduleTap(Session().FrameNumber() + 1, replay.taps.front().position);
    Frames(2);
    EXPECT_FALSE(Controller().hasFirstClick);

    Click("PlayButton");
    Frames(1);
    EXPECT_EQ(Menus().Showing(), Screen::Play);
    EXPECT_EQ(GetScene().Clock().TimeScale(), 1.0f);
    // The frame of the click is the stage's first: the recorded taps land one frame later each.
    const Replay shifted = replay;
    const std::int64_t start = Session().FrameNumber() - 1;
    for (const ReplayTap& tap : shifted.taps) {
        Session().ScheduleTap(start + tap.frame, tap.position, tap.holdFrames);
    }
    ASSERT_TRUE(RunUntil([&] { return ResultShown(); }, 600));
    EXPECT_EQ(Controller().gameResult, Result::Win);
    EXPECT_EQ(Session().FrameNumber() - start, plain) << "the same run, as many frames after Play";
}

// The map shows the stage list's three worlds: each world's name above its ten stages, in order,
// on every screen shape we ship for (the layout test checks that nothing overlaps or leaves it).
TEST_F(MenusTest, TheStageMapGroupsTheStagesUnderTheirWorldsNamesAtEverySize) {
    const glm::vec2 screens[] = {{540, 960},   {720, 1280}, {1080, 2340}, {1280, 720},
                                 {1920, 1080}, {400, 700},  {1200, 700}};
    const char* const worlds[] = {"Sunny Isles", "Pirate Harbour", "Winter Town"};
    startOnTitle = true;
    Start({}, 0);
    Click("StagesButton");
    Frames(1);
    ASSERT_EQ(Menus().Showing(), Screen::Map);
    // The loops below take the tiles in tens, so the map's own group size must agree first.
    ASSERT_EQ(Menus().stagesPerWorld, 10);
    for (const glm::vec2 screen : screens) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        Session().SetScreenSize(screen);
        Frames(1);
        const auto rectOf = [&](const std::string& name) {
            return GetScene().FindObject(name)->Find<Engine::UiRect>()->LayoutRect(screen);
        };
        float previousBottom = 0.0f;
        for (int w = 0; w < 3; ++w) {
            const std::string title = "WorldTitle" + std::to_string(w + 1);
            ASSERT_TRUE(Shown(title));
            EXPECT_EQ(LabelOf(title), worlds[w]);
            const Engine::ScreenRect titleRect = rectOf(title);
            EXPECT_GE(titleRect.min.y, previousBottom - 0.01f) << "below the world before it";
            // A start value far beyond the screens' heights lets the first tile replace it. Tiles
            // are named from 1, so the second world runs from i = 10 to 19, StageTile11 to
            // StageTile20. previousBottom ends as the lowest edge among them, which the next
            // world's title must clear.
            float top = 1e9f;
            for (int i = w * 10; i < w * 10 + 10; ++i) {
                const Engine::ScreenRect tile = rectOf("StageTile" + std::to_string(i + 1));
                top = std::min(top, tile.min.y);
                previousBottom = std::max(previousBottom, tile.max.y);
            }
            EXPECT_GE(top, titleRect.max.y - 0.01f) << worlds[w] << "'s stages stand below its name";
            EXPECT_LT(top - titleRect.max.y, 0.05f * screen.y) << "and just below it";
        }
    }
}

TEST_F(MenusTest, PauseFreezesTheGameTakesEveryTapAndResumesWhereItWas) {
    Start({}, 0);
    Frames(2);
    TapObject("Base");
    Frames(1);
    ASSERT_TRUE(Controller().hasFirstClick);
    Frames(10);
    // Read before the Pause click, so the equality below also demands that the frame handling the
    // click adds no play time.
    const float played = Controller().gamePlayTime;
    Click("PauseButton");
    Frames(1);
    EXPECT_EQ(Menus().Showing(), Screen::Paused);
    EXPECT_TRUE(Shown("PausePanel"));
    EXPECT_FALSE(Shown("PauseButton"));
    EXPECT_EQ(GetScene().Clock().TimeScale(), 0.0f);
    EXPECT_TRUE(Engine::AudioSystem::Of(GetScene()).Paused());
    const auto steps = Engine::PhysicsWorld::Of(GetScene()).StepCount();
    const std::uint32_t blasts = ExplosionCount();
    TapObject("Base");
    Frames(30);
    EXPECT_EQ(ExplosionCount(), blasts) << "a tap under the pause panel does nothing";
    EXPECT_EQ(Engine::PhysicsWorld::Of(GetScene()).StepCount(), steps);
    EXPECT_FLOAT_EQ(Controller().gamePlayTime, played);

    Click("ResumeButton");
    Frames(10);
    EXPECT_EQ(Menus().Showing(), Screen::Play);
    EXPECT_GT(Controller().gamePlayTime, played);
    EXPECT_GT(Engine::PhysicsWorld::Of(GetScene()).StepCount(), steps);
    EXPECT_FALSE(Engine::AudioSystem::Of(GetScene()).Paused());
}

TEST_F(MenusTest, RestartFromThePausePanelPlaysTheSameStageFromItsStartAndReportsNothing) {
    Start({}, 2);
    Frames(2);
    TapObject("Base");
    Frames(5);
    // A copy taken before the pause. Comparing the whole list afterwards shows that the restart
    // added neither a failure nor a restart report.
    const auto reports = Reports();
    Click("PauseButton");
    Frames(1);
    Click("PauseRestartButton");
    Frames(2);
    EXPECT_EQ(Menus().Showing(), Screen::Play);
    EXPECT_EQ(Controller().currentStageIndex(), 2);
    EXPECT_FALSE(Controller().hasFirstClick);
    EXPECT_EQ(Controller().placeTNTTimes, 0);
    EXPECT_EQ(Reports(), reports);
    EXPECT_EQ(StoredLevel(), 2);
}

TEST_F(MenusTest, TheGamePausesOnAFocusLossOnlyForAPlayerAndOnlyWhileAnAttemptIsInPlay) {
    Start({}, 0);
    Frames(2);
    // The call stands in for a real loss of the window's focus. It is tried in a scripted run, on
    // the title, in play and over the result panel, and only the attempt in play may end up
    // paused.
    Session().PauseForFocusLoss();
    EXPECT_EQ(Menus().Showing(), Screen::Play) << "a script keeps running when its window loses the focus";

    startOnTitle = true;
    Start({}, 0);
    Frames(2);
    Session().PauseForFocusLoss();
    EXPECT_EQ(Menus().Showing(), Screen::Title) << "the title stays";
    Click("PlayButton");
    Frames(2);
    Session().PauseForFocusLoss();
    EXPECT_EQ(Menus().Showing(), Screen::Paused);
    Click("ResumeButton");
    Frames(1);
    // The loss is written in by hand and the panel follows. Showing stays Play afterwards, because
    // the result panel is not a menu screen of its own.
    Controller().gameResult = Result::Lose;
    ASSERT_TRUE(RunUntil([&] { return ResultShown(); }, 120));
    EXPECT_FALSE(Shown("PauseButton")) << "no pause over the result panel";
    Session().PauseForFocusLoss();
    EXPECT_EQ(Menus().Showing(), Screen::Play);
}

TEST_F(MenusTest, TheTutorialPointsAtAnObjectToClearThenExplainsTheRowsAndIsShownOnce) {
    startOnTitle = true;
    Start({}, std::nullopt);
    Frames(2);
    EXPECT_EQ(Menus().Tutorial(), Step::Off) << "not under the title";
    Click("PlayButton");
    Frames(2);
    ASSERT_EQ(Menus().Tutorial(), Step::Pointing);
    EXPECT_TRUE(Shown("TutorialHand"));
    EXPECT_TRUE(Shown("TutorialText"));
    EXPECT_FALSE(Shown("TapHint")) << "the tutorial's line takes the hint's place";
    // The hand's fingertip (the top middle of its picture) is on an object that must go.
    const auto hand = GetScene().FindObject("TutorialHand")->Find<Engine::UiRect>();
    const Engine::ScreenRect shown = hand->LayoutRect(Session().Options().screenSize);
    // Here y grows downwards, so min.y is the picture's top edge. The limit used below is 5% of
    // the screen's width, which is 36 px on a screen 720 wide.
    const glm::vec2 tip(shown.Center().x, shown.min.y);
    bool onTarget = false;
    for (const auto& so : Controller().targets()) {
        if (so && so->stageObjectPurpose == StageObjectPurposeEnum::Discard) {
            const glm::vec3 at = Session().WorldToScreen(so->GetTransform().Position());
            onTarget =
                onTarget || glm::distance(glm::vec2(at), tip) < 0.05f * Session().Options().screenSize.x;
        }
    }
    EXPECT_TRUE(onTarget) << "fingertip at " << tip.x << ", " << tip.y;
    // Nothing is stored while the hand is pointing. The key becomes 1 with the first tap, while
    // the note is still showing.
    EXPECT_EQ(Stored(PlayerProgress::tutorialKey), -1);

    // A tap anywhere moves on, here one on the open sea.
    Session().ScheduleTap(Session().FrameNumber() + 1, {10.0f, Session().Options().screenSize.y - 10.0f});
    Frames(2);
    EXPECT_EQ(Menus().Tutorial(), Step::Note);
    EXPECT_TRUE(Shown("TutorialNote"));
    EXPECT_FALSE(Shown("TutorialHand"));
    EXPECT_EQ(Stored(PlayerProgress::tutorialKey), 1);
    Session().ScheduleTap(Session().FrameNumber() + 1, {10.0f, Session().Options().screenSize.y - 10.0f});
    Frames(12);
    EXPECT_EQ(Menus().Tutorial(), Step::Off);
    EXPECT_FALSE(Shown("TutorialNote"));

    // Passing no level leaves the settings on disk in force, so the stored key keeps the tutorial
    // from coming back.
    Start({}, std::nullopt);
    Click("PlayButton");
    Frames(3);
    EXPECT_EQ(Menus().Tutorial(), Step::Off) << "shown once";
    EXPECT_TRUE(Shown("TapHint"));
}

// The first lesson is true: a tap where the hand's fingertip points places a charge on that object,
// and its blast knocks the object into the sea, however the stage is turned and on every shape.
TEST_F(MenusTest, TheTutorialsTapPlacesAChargeThatKnocksTheObjectItPointsAtIntoTheSea) {
    const glm::vec2 screens[] = {{720, 1280}, {540, 960}, {1080, 2340}, {1280, 720}, {1920, 1080}};
    for (int turn = 0; turn < 3; ++turn) {
        for (const glm::vec2 screen : screens) {
            SCOPED_TRACE(::testing::Message()
                         << "turned " << turn * 90 << " degrees, " << screen.x << "x" << screen.y);
            // Each of the fifteen runs needs the tutorial, and the run before has stored it as
            // shown, so the settings are deleted before the game starts again.
            std::filesystem::remove(dataDir / "settings.json");
            startOnTitle = true;
            Start({}, std::nullopt, SeedForTurn(turn));
            Session().SetScreenSize(screen);
            Click("PlayButton");
            Frames(2);
            ASSERT_EQ(Menus().Tutorial(), Step::Pointing);
            const auto hand = GetScene().FindObject("TutorialHand")->Find<Engine::UiRect>();
            const Engine::ScreenRect shown = hand->LayoutRect(screen);
            const glm::vec2 tip(shown.Center().x, shown.min.y);
            // The object meant is worked out from the screen: it is the discard target whose
            // projected position lies nearest to the fingertip.
            Engine::Ref<StageObject> pointed;
            float nearest = 1e9f;
            for (const auto& so : Controller().targets()) {
                if (so && so->stageObjectPurpose == StageObjectPurposeEnum::Discard) {
                    const float d =
                        glm::distance(glm::vec2(Session().WorldToScreen(so->GetTransform().Position())), tip);
                    if (d < nearest) {
                        nearest = d;
                        pointed = so;
                    }
                }
            }
            ASSERT_TRUE(pointed);
            const std::string name = pointed->GetObject().Name();
            Session().ScheduleTap(Session().FrameNumber() + 1, tip);
            // Four seconds cover the longest fuse of about one second and the fall that follows.
            Frames(FramesIn(4.0f));
            EXPECT_EQ(Controller().placeTNTTimes, 1) << "the tap placed a charge";
            const auto& left = Controller().targets();
            // The streamed message is evaluated only when the check fails, which is when pointed
            // is still among the targets. On success the object may already be destroyed, and its
            // position is not touched.
            EXPECT_TRUE(std::find(left.begin(), left.end(), pointed) == left.end())
                << name << " is still in play at " << pointed->GetTransform().Position().x << ", "
                << pointed->GetTransform().Position().y << ", " << pointed->GetTransform().Position().z;
        }
    }
}

TEST_F(MenusTest, TheTutorialIsOnlyForTheFirstStageAndItsNoteGoesByItself) {
    startOnTitle = true;
    Start({}, 1);
    Click("PlayButton");
    Frames(3);
    EXPECT_EQ(Menus().Tutorial(), Step::Off);

    // The run above never showed the tutorial and so did not mark it as seen, which lets it appear
    // here without clearing the settings.
    Start({}, 0);
    Click("PlayButton");
    Frames(2);
    TapObject("Base");
    Frames(2);
    ASSERT_EQ(Menus().Tutorial(), Step::Note);
    // No second tap is made: the note has to leave by itself once tutorialNoteTime has passed,
    // with two frames to spare for rounding.
    Frames(FramesIn(Menus().tutorialNoteTime) + 2);
    EXPECT_EQ(Menus().Tutorial(), Step::Off);
}

TEST_F(MenusTest, TheSoundSwitchSaysWhatItIsStoresItAndMuteLeavesTheStoredSwitchAlone) {
    startOnTitle = true;
    Start({}, 0);
    Frames(1);
    EXPECT_EQ(LabelOf("TitleSoundButton"), "Sound: on");
    Click("TitleSoundButton");
    Frames(1);
    EXPECT_EQ(LabelOf("TitleSoundButton"), "Sound: off");
    // The pause panel is closed, yet its label must already have changed, because both buttons
    // show the same switch.
    EXPECT_EQ(LabelOf("PauseSoundButton"), "Sound: off");
    EXPECT_TRUE(Engine::AudioSystem::Of(GetScene()).Muted());
    EXPECT_EQ(Stored(PlayerProgress::soundKey), 0);

    // A new start on the same settings must come up muted from the stored 0, and the next click
    // then writes 1.
    Start({}, std::nullopt);
    Frames(1);
    EXPECT_TRUE(Engine::AudioSystem::Of(GetScene()).Muted());
    Click("TitleSoundButton");
    Frames(1);
    EXPECT_EQ(Stored(PlayerProgress::soundKey), 1);
}
