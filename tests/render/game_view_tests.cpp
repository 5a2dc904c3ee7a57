// What a player sees of the game scene at the phone and desktop shapes it must serve: the whole
// stage below the HUD, and the sea (not the sky) along the bottom of the screen. Real frames of
// the game, read back.
#ifdef BW_RENDER_HAS_GAME

#include "engine/core/scene.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"
#include "render/sdl_window.hpp"
#include "render/windowed_run.hpp"
#include "stage/camera_target_point.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace Render {
namespace {

namespace fs = std::filesystem;

// Open water: blue-green, clearly bluer than it is red.
bool IsSea(const std::uint8_t* p) {
    return p[2] > p[0] + 30 && p[1] > p[0] + 20;
}
// The sky: pale blue.
bool IsSky(const std::uint8_t* p) {
    return p[0] > 140 && p[2] > 200 && p[2] > p[0] + 15;
}
// The island's sand, lit or in shadow: warm.
bool IsSand(const std::uint8_t* p) {
    return p[0] > 110 && p[0] > p[2] + 30 && p[1] > p[2] + 15;
}

class GameView : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override {
        if (!SdlWindow::DisplayAvailable()) {
            GTEST_SKIP() << "no display to draw on; these tests run under xvfb-run when it is installed";
        }
        folder = fs::temp_directory_path() / ("bw_game_view_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_P(GameView, ShowsTheWholeStageBelowTheHudWithTheSeaAlongTheBottom) {
    const glm::ivec2 size = GetParam();
    GameSessionOptions sessionOptions;
    sessionOptions.assetsDir = fs::path(BW_SOURCE_DIR) / "assets";
    sessionOptions.screenSize = glm::vec2(size);
    // The sandcastle: a sand island filled with a structure.
    sessionOptions.settings = std::make_shared<Engine::SettingsStore>();
    sessionOptions.settings->WriteInt("level", 8);
    GameSession session(sessionOptions);
    WindowedRunOptions options;
    options.window.size = size;
    options.window.hidden = true;
    options.window.vsync = false;
    options.paced = false;
    options.frames = 3;
    options.screenshots.push_back({2, folder / "view.png"});
    RunWindowed(session, options);
    const auto picture = Engine::Sprite::Load(folder / "view.png", "view");
    ASSERT_EQ(picture->Width(), size.x);
    ASSERT_EQ(picture->Height(), size.y);

    // The bottom tenth is water, not sky (the HUD may lay a plate over some of it).
    std::size_t sea = 0;
    std::size_t sky = 0;
    std::size_t strip = 0;
    for (int y = size.y - size.y / 10; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x, ++strip) {
            sea += IsSea(picture->PixelAt(x, y)) ? 1 : 0;
            sky += IsSky(picture->PixelAt(x, y)) ? 1 : 0;
        }
    }
    EXPECT_LT(sky, strip / 1000) << "no sky in the bottom tenth of the screen (a HUD text's edges aside)";
    EXPECT_GT(sea, strip * 3 / 4) << "the bottom tenth of the screen is sea";

    // The stage's box, with its margin, lies on the screen below the HUD's band.
    const auto framings = session.GetScene().FindComponents<CameraTargetPoint>();
    ASSERT_EQ(framings.size(), 1u);
    const CameraTargetPoint& framing = *framings.front();
    ASSERT_TRUE(framing.StageBox().has_value());
    const auto& box = *framing.StageBox();
    const Engine::Camera& camera = *session.Controller().gamePlayCamera;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                               i & 4 ? box.max.z : box.min.z);
        const glm::vec3 pixel = camera.PixelOf(corner);
        EXPECT_GT(pixel.z, 0.0f);
        EXPECT_GE(pixel.x, 0.0f) << "corner " << i;
        EXPECT_LE(pixel.x, static_cast<float>(size.x)) << "corner " << i;
        EXPECT_GE(pixel.y, framing.HudBandPixels(glm::vec2(size)) - 1.0f) << "corner " << i;
        EXPECT_LE(pixel.y, static_cast<float>(size.y) * 0.9f) << "corner " << i;
    }
    // And the picture agrees: sand shows, and none of it touches the screen's sides.
    std::size_t sand = 0;
    for (int y = 0; y < size.y; y += 2) {
        for (int x = 0; x < size.x; x += 2) {
            sand += IsSand(picture->PixelAt(x, y)) ? 1 : 0;
        }
        EXPECT_FALSE(IsSand(picture->PixelAt(0, y)) || IsSand(picture->PixelAt(size.x - 1, y)))
            << "row " << y;
    }
    EXPECT_GT(sand, static_cast<std::size_t>(size.x * size.y / 4) / 50) << "the island is in the picture";
}

std::string SizeName(const ::testing::TestParamInfo<glm::ivec2>& info) {
    return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktopShapes, GameView,
                         ::testing::Values(glm::ivec2(540, 960), glm::ivec2(720, 1280),
                                           glm::ivec2(1080, 2340), glm::ivec2(1280, 720),
                                           glm::ivec2(1920, 1080)),
                         SizeName);

} // namespace
} // namespace Render

#endif
