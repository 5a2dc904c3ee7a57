/*
 * Runs a real game session in a hidden window and checks what comes of it: the frame counts, a
 * written picture, the printed timings and the effect of scripted taps. SetUp prepares the session
 * and the options, each test adds its frames, screenshots or taps, and RunWindowed then drives the
 * session. Without a display the tests are skipped, and without BW_RENDER_HAS_GAME none of this is
 * compiled.
 */
#ifdef BW_RENDER_HAS_GAME

#include "engine/core/scene.hpp"
#include "engine/graphics/graphics_device.hpp"
#include "engine/graphics/sprite.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"
#include "render/sdl_window.hpp"
#include "render/windowed_run.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace Render {
namespace {

class WindowedRunTest : public ::testing::Test {
protected:
    static constexpr glm::ivec2 size{180, 320};

    void SetUp() override {
        if (!SdlWindow::DisplayAvailable()) {
            // Skipping leaves SetUp at once, with session still null. The test body does not run,
            // but TearDown does and has to cope with that.
            GTEST_SKIP() << "no display to draw on; these tests run under xvfb-run when it is installed";
        }
        GameSessionOptions sessionOptions;
        sessionOptions.assetsDir = std::filesystem::path(BW_SOURCE_DIR) / "assets";
        sessionOptions.screenSize = glm::vec2(size);
        session = std::make_unique<GameSession>(sessionOptions);
        options.window.size = size;
        options.window.hidden = true;
        options.window.vsync = false;
        options.paced = false;
        // The process id keeps test processes that run at the same time from writing to and
        // removing each other's folder.
        folder = std::filesystem::temp_directory_path() / ("bw_windowed_run_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        session.reset();
        // Most tests never write to the folder. With an error code given, remove_all reports a
        // failure there instead of throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::unique_ptr<GameSession> session;
    WindowedRunOptions options;
    std::filesystem::path folder;
};

TEST_F(WindowedRunTest, TheGameRunsInAWindowAndTheChosenFrameIsWrittenAsAPicture) {
    options.frames = 6;
    // The picture is asked for in the middle of the run, at frame 4 of 6, so the run must also go
    // on after writing it.
    options.screenshots.push_back({4, folder / "frame4.png"});
    const WindowedRunResult result = RunWindowed(*session, options);
    EXPECT_EQ(result.frames, 6);
    EXPECT_EQ(session->FrameNumber(), 6);
    EXPECT_GT(result.drawCalls, 1);

    const auto picture = Engine::Sprite::Load(folder / "frame4.png", "frame4");
    EXPECT_EQ(picture->Width(), size.x);
    EXPECT_EQ(picture->Height(), size.y);
    std::set<std::uint32_t> colours;
    // Every fourth pixel both ways gives 45 x 80 = 3600 samples, plenty to tell a drawn scene from
    // a blank one.
    for (int y = 0; y < size.y; y += 4) {
        for (int x = 0; x < size.x; x += 4) {
            const std::uint8_t* p = picture->PixelAt(x, y);
            // Packs the first three channels into one number so that the set counts distinct
            // colours; the shifts keep the bytes from overlapping.
            colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    }
    EXPECT_GT(colours.size(), 20u) << "the stage, the water and the HUD make many colours";
}

TEST_F(WindowedRunTest, TheRunPutsBackTheGraphicsDeviceAndTheScenesInputSource) {
    // Both are read before the run, since the window puts its own in their place while it is open.
    const auto device = Engine::GraphicsDevice::Current();
    const auto input = session->GetScene().GetInput().Source();
    options.frames = 2;
    RunWindowed(*session, options);
    EXPECT_EQ(Engine::GraphicsDevice::Current(), device);
    EXPECT_EQ(session->GetScene().GetInput().Source(), input);
    session->Frame();
    // Two frames ran in the window and one after it, which makes 3.
    EXPECT_EQ(session->FrameNumber(), 3) << "the session goes on headless after the window closed";
}

TEST_F(WindowedRunTest, BenchFramesAreTimedAndReported) {
    options.benchFrames = 5;
    testing::internal::CaptureStdout();
    const WindowedRunResult result = RunWindowed(*session, options);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.frames, 5);
    EXPECT_GT(result.medianFrameMilliseconds, 0.0);
    // A frame's time includes its drawing, so its median cannot be the smaller one.
    EXPECT_GE(result.medianFrameMilliseconds, result.medianDrawMilliseconds);
    EXPECT_NE(printed.find("render bench: 5 frames at 180x320"), std::string::npos) << printed;
    EXPECT_NE(printed.find("draw calls per frame"), std::string::npos) << printed;
}

TEST_F(WindowedRunTest, AScriptedPressReleasedWithinItsFrameReachesTheGame) {
    options.frames = 3;
    // The tap names an object instead of a position, and its last value, 0, has the press released
    // within the frame it began in.
    options.taps.push_back({2, std::nullopt, "Base", 0});
    RunWindowed(*session, options);
    EXPECT_TRUE(session->Controller().hasFirstClick) << "the quick tap on the ground was taken";
}

TEST_F(WindowedRunTest, ATapOnANameThatNamesNoObjectEndsTheRunBeforeItsFrame) {
    options.frames = 3;
    options.taps.push_back({2, std::nullopt, "NoSuchObject", 1});
    // The error is caught by hand because its text is checked too, not only its type.
    try {
        RunWindowed(*session, options);
        FAIL() << "expected an UnknownNameError";
    } catch (const UnknownNameError& error) {
        EXPECT_STREQ(error.what(), "Tap at frame 2: no object named NoSuchObject in the scene");
    }
    // The tap belongs to frame 2, so frame 1 has run and frame 2 must not have begun.
    EXPECT_EQ(session->FrameNumber(), 1);
}

TEST_F(WindowedRunTest, ATapOnAnObjectThatIsNotOnTheScreenIsLoggedAndTheRunGoesOn) {
    options.frames = 3;
    // The result panel's button exists from the start but shows only after an attempt.
    options.taps.push_back({2, std::nullopt, "RestartButton", 1});
    // The name is found in the scene, unlike in the test above, so the tap is dropped and all 3
    // frames still run.
    EXPECT_EQ(RunWindowed(*session, options).frames, 3);
}

} // namespace
} // namespace Render

#endif
