// What the game sounds like, heard through a recording device: the events of a scripted winning run
// in their order, and volumes that fall with distance from the camera.
#include "engine/audio/audio_system.hpp"
#include "engine/audio/recording_audio_device.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/camera.hpp"
#include "game/game_sound.hpp"
#include "game/replay.hpp"
#include "game_test_support.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <glm/geometric.hpp>

namespace {

// Takes the number in the file name, which counts from 1 and is padded to two digits: 5 opens
// "stage05.replay", whose stage index is 4.
Replay ShippedReplay(int stage) {
    return LoadReplay(std::filesystem::path(BW_SOURCE_DIR) / "assets" / "replays" /
                      fmt::format("stage{:02d}.replay", stage));
}

// With a start position of 0, rfind can match only at the very beginning and does not search the
// rest of the text.
bool StartsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

class SoundTest : public GameTest {
protected:
    // Member initialisers run before the constructor body, so the device exists here although it
    // is declared further down. It has to be handed over before Start builds a session.
    SoundTest() { audio = device; }

    // Valid only after Start, since front() on an empty list is undefined.
    GameSound& Sound() { return *GetScene().FindComponents<GameSound>().front(); }
    glm::vec3 Listener() { return Controller().gamePlayCamera->GetTransform().Position(); }

    std::shared_ptr<Engine::RecordingAudioDevice> device = std::make_shared<Engine::RecordingAudioDevice>();
};

} // namespace

// "Chain Reaction": its winning replay places a charge, whose blast sets off the rest.
TEST_F(SoundTest, AWinningRunOfTheChainStageSoundsPlacedFuseExplosionSplashAndWinInThatOrder) {
    const Replay replay = ShippedReplay(5);
    // The seed of the recording is passed along with its stage; with other random numbers the same
    // taps need not win.
    Start({}, replay.stage, replay.seed);
    for (const ReplayTap& tap : replay.taps) {
        Session().ScheduleTap(tap.frame, tap.position, tap.holdFrames);
    }
    // Ends as soon as the result container is enabled and fails if that takes more than 600
    // frames. Which result it was is checked separately.
    ASSERT_TRUE(RunUntil([&] { return Controller().resultContainer->GetObject().IsEnabledSelf(); }, 600));
    ASSERT_EQ(Controller().gameResult, GamePlayController::GameResult::Win);

    const auto& played = device->Log();
    ASSERT_FALSE(played.empty());

    EXPECT_EQ(played.front().clip, "sea") << "the sea plays under everything from the first frame";
    EXPECT_TRUE(played.front().settings.loop);
    // Gives the position of the first sound whose clip name begins with the text, or -1 if there
    // was none. Matching the beginning accepts clips that carry a suffix.
    const auto firstOf = [&](const std::string& start) {
        const auto found = std::find_if(played.begin(), played.end(),
                                        [&](const auto& p) { return StartsWith(p.clip, start); });
        return found == played.end() ? -1 : static_cast<int>(found - played.begin());
    };
    // Starting at -1 makes a cue that never played fail, as -1 is not greater than -1. Keeping the
    // maximum stops one missing cue from loosening the later checks: positions 1, 2, -1, 9 and 12
    // fail once, and the 9 is still compared with 2.
    int previous = -1;
    for (const char* cue : {"placed", "fuse", "explosion", "splash", "win"}) {
        const int at = firstOf(cue);
        EXPECT_GT(at, previous) << cue << " comes after the sound before it";
        previous = std::max(previous, at);
    }
    // The fuse hisses in a loop from its charge, and a placed charge sounds where it stands.
    const auto fuse =
        std::find_if(played.begin(), played.end(), [](const auto& p) { return p.clip == "fuse"; });
    ASSERT_NE(fuse, played.end());
    EXPECT_TRUE(fuse->settings.loop && fuse->settings.positional);
    // Only the charges a tap placed sound placed; those the first blast sets off only hiss.
    const auto placedCount =
        std::count_if(played.begin(), played.end(), [](const auto& p) { return p.clip == "placed"; });
    const auto fuseCount =
        std::count_if(played.begin(), played.end(), [](const auto& p) { return p.clip == "fuse"; });
    EXPECT_EQ(placedCount, Controller().placeTNTTimes);
    EXPECT_GT(fuseCount, placedCount) << "the chain lit more fuses than the taps placed";
    // Two more seconds let the remaining fuses and effects run out, so that just the looping sea
    // is left to count.
    Frames(FramesIn(2.0f));
    EXPECT_EQ(device->PlayingCount(), 1) << "the sea plays on; every fuse and every effect has ended";

    // Every blast of the run has the same range: the nearer to the camera, the louder.
    std::vector<std::pair<float, float>> blasts;
    for (const auto& p : played) {
        if (StartsWith(p.clip, "explosion")) {
            // The distance uses the listener position stored with each sound, so a camera that
            // moves during the run does not distort it.
            blasts.emplace_back(glm::length(p.settings.position - p.listener), p.settings.gain);
        }
    }
    ASSERT_FALSE(blasts.empty());
    // Pairs sort by distance first and by gain second, both rising. Two blasts at an identical
    // distance therefore pass only if their gains are equal.
    std::sort(blasts.begin(), blasts.end());
    for (std::size_t i = 1; i < blasts.size(); ++i) {
        EXPECT_GE(blasts[i - 1].second, blasts[i].second) << "a blast " << blasts[i].first << " m away";
    }
}

TEST_F(SoundTest, TheSameSoundFallsQuieterTheFartherItIsFromTheCamera) {
    Start({}, 0);
    Frames(1);
    const glm::vec3 listener = Listener();
    // Scaled to length 1, so that multiplying by 24 gives a point exactly 24 units from the
    // listener. Only the distance varies between the sounds compared.
    const glm::vec3 away = glm::normalize(glm::vec3(0.3f, -0.5f, 1.0f));
    struct Cue {
        const char* name;
        std::function<void(const glm::vec3&)> play;
    };
    const Cue cues[] = {
        {"explosion",
         [this](const glm::vec3& at) {
             Sound().Explosion(at, 3.0f);
         }},
        {"splash",
         [this](const glm::vec3& at) {
             Sound().Splash(at, 6.0f);
         }},
        {"knock",
         [this](const glm::vec3& at) {
             Sound().Knock(at, 6.0f);
         }},
        {"tap",
         [this](const glm::vec3& at) {
             Sound().Tap(at, true);
         }},
    };
    for (const Cue& cue : cues) {
        SCOPED_TRACE(cue.name);
        // Only has to exceed the first gain measured; from then on it holds the gain of the
        // previous, nearer distance.
        float louder = 2.0f;
        for (const float distance : {10.0f, 16.0f, 24.0f, 40.0f}) {
            const std::size_t before = device->Log().size();
            cue.play(listener + away * distance);
            // Knocks are limited to one per short while: let it pass.
            Frames(6);
            // Exactly one new entry is required, so that the last one is sure to be the sound just
            // asked for. A suppressed cue or a stray extra sound stops the test here.
            ASSERT_EQ(device->Log().size(), before + 1) << "at " << distance << " m";
            const auto& played = device->Log().back();
            EXPECT_TRUE(StartsWith(played.clip, cue.name));
            EXPECT_LT(played.settings.gain, louder) << "at " << distance << " m";
            // Even at 40 units the sound must remain audible; falling to zero would pass the check
            // for being quieter.
            EXPECT_GT(played.settings.gain, 0.0f);
            louder = played.settings.gain;
        }
    }
}

TEST_F(SoundTest, AChainOfBlastsNeverStacksMoreThanItsVoicesAndTheClockTicksOnlyInItsLastFiveSeconds) {
    Start({}, 0);
    Frames(1);
    // All twelve are started without a frame in between, so none has time to end and the limit on
    // voices alone keeps the count down. With four voices and the sea, at most 5 may be playing.
    for (int i = 0; i < 12; ++i) {
        Sound().Explosion(Listener() + glm::vec3(0.0f, 0.0f, 16.0f), 3.0f);
    }
    EXPECT_LE(device->PlayingCount(), 1 + Sound().maxExplosionVoices) << "the sea and at most four blasts";

    const std::size_t before = device->Log().size();
    // Sixteen calls, from 15 down to 0, made directly and without running frames, so nothing but
    // the clock adds to the log. Neither 15 to 6 nor the final 0 may tick.
    for (int shown = 15; shown >= 0; --shown) {
        Sound().ClockShows(shown);
    }
    std::vector<float> ticks;
    // Starts at the size noted earlier, which leaves out the sea and the blasts from the first
    // half of the test.
    for (std::size_t i = before; i < device->Log().size(); ++i) {
        EXPECT_EQ(device->Log()[i].clip, "tick");
        ticks.push_back(device->Log()[i].settings.pitch);
    }
    EXPECT_EQ(ticks.size(), 5u) << "5, 4, 3, 2 and 1 tick";
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end())) << "each higher than the one before";
}

TEST_F(SoundTest, ButtonsClickAndTheStoredSwitchAndMuteSilenceEverything) {
    Start({}, 0);
    Frames(1);
    Click("PauseButton");
    // A frame has to pass before the effect of the click is looked for in the log.
    Frames(1);
    EXPECT_EQ(device->Log().back().clip, "button");
    EXPECT_EQ(device->PausedCount(), 0) << "the sea goes on under the pause panel";
    Click("PauseSoundButton");
    Frames(1);
    EXPECT_EQ(device->MasterGain(), 0.0f);

    // The switch is stored: the next start is silent too.
    Start({}, std::nullopt);
    Frames(1);
    EXPECT_EQ(device->MasterGain(), 0.0f);
    // The device serves both starts and was already at gain 0 after the first, so the audio system
    // of the new scene is asked as well: it can only know of the mute from the stored setting.
    EXPECT_TRUE(Engine::AudioSystem::Of(GetScene()).Muted());
}

// Built on GameTest and not on SoundTest, so no recording device is put in place.
TEST_F(GameTest, AHeadlessRunSaysOnceThatItPlaysWithoutSound) {
    Start({}, 0);
    // Enough frames to show a message that is repeated on every frame, which would raise the count
    // above 1.
    Frames(30);
    const auto lines = log.Messages(Engine::LogLevel::Info);
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(), "Playing without sound: a headless run has no audio device"),
        1);
}
