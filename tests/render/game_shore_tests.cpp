// The shore in real frames of the game: a line of foam runs where each stage's own ground meets
// the water (an island, rocks, the piles under a deck, rafts and floes resting on the sea), the
// shallows lighten the water next to it, and out at sea there is no foam. Frames read back.
#ifdef BW_RENDER_HAS_GAME

#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"
#include "render/sdl_window.hpp"
#include "render/windowed_run.hpp"
#include "stage/camera_target_point.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

namespace Render {
namespace {

namespace fs = std::filesystem;

// Foam: near white, hardly tinted.
bool IsFoam(const std::uint8_t* p) {
    const int low = std::min({p[0], p[1], p[2]});
    const int high = std::max({p[0], p[1], p[2]});
    return low > 185 && high - low < 45;
}
// Open water: blue-green, clearly bluer than it is red.
bool IsSea(const std::uint8_t* p) {
    return p[2] > p[0] + 30 && p[1] > p[0] + 20;
}
int Brightness(const std::uint8_t* p) {
    return p[0] + p[1] + p[2];
}

// The world box of an object drawn as the unit box (the stage may turn its ground).
void BoxOf(const Engine::SceneObject& object, glm::vec3& centre, glm::vec3& half) {
    const glm::mat4& model = object.GetTransform().WorldMatrix();
    centre = glm::vec3(model[3]);
    half = 0.5f *
           (glm::abs(glm::vec3(model[0])) + glm::abs(glm::vec3(model[1])) + glm::abs(glm::vec3(model[2])));
}

struct ShoreCase {
    int stage;                       // as the player counts them
    std::vector<std::string> ground; // ground that meets the water on the side facing the camera
};

class GameShore : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override {
        if (!SdlWindow::DisplayAvailable()) {
            GTEST_SKIP() << "no display to draw on; these tests run under xvfb-run when it is installed";
        }
        folder = fs::temp_directory_path() / ("bw_game_shore_" + std::to_string(::getpid()));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_P(GameShore, FoamHugsEachStagesGroundAtTheWaterlineAndNoneShowsOutAtSea) {
    const glm::ivec2 size = GetParam();
    const std::vector<ShoreCase> cases = {
        {1, {"Base"}},                 // a sand island
        {12, {"RockLeft", "Lookout"}}, // rocks
        {13, {"Pile1", "Pile2"}},      // the piles under a pier's deck (the deck stays clear)
        {16, {"Raft2", "Raft4"}},      // rafts resting on the water
        {21, {"Floe3", "Floe5"}},      // ice floes
    };
    for (const ShoreCase& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage));
        GameSessionOptions sessionOptions;
        sessionOptions.assetsDir = fs::path(BW_SOURCE_DIR) / "assets";
        sessionOptions.screenSize = glm::vec2(size);
        sessionOptions.settings = std::make_shared<Engine::SettingsStore>();
        sessionOptions.settings->WriteInt("level", c.stage - 1);
        GameSession session(sessionOptions);
        WindowedRunOptions options;
        options.window.size = size;
        options.window.hidden = true;
        options.window.vsync = false;
        options.paced = false;
        options.frames = 4;
        const fs::path file = folder / ("stage" + std::to_string(c.stage) + ".png");
        options.screenshots.push_back({3, file});
        {
            SdlWindow window(options.window);
            WindowedGame game(session, window, options);
            game.Step();
            game.Step();
            // The start prompt's plate lies over the front shore on a wide screen.
            if (const auto prompt = session.GetScene().FindObject("TapHint")) {
                prompt->SetEnabled(false);
            }
            while (!game.Done()) {
                game.Step();
            }
        }
        const auto picture = Engine::Sprite::Load(file, "shore");
        ASSERT_EQ(picture->Width(), size.x);
        const Engine::Camera& camera = *session.Controller().gamePlayCamera;
        const Engine::Scene& scene = session.GetScene();
        const auto framings = scene.FindComponents<CameraTargetPoint>();
        ASSERT_EQ(framings.size(), 1u);
        const float hudBottom = framings.front()->HudBandPixels(glm::vec2(size));

        // The pixel of a point on the water, when it shows on the screen below the HUD's band.
        const auto pixelOf = [&](glm::vec3 world, glm::ivec2& pixel) {
            const glm::vec3 p = camera.PixelOf(world);
            pixel = glm::ivec2(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
            return p.z > 0.0f && pixel.x >= 2 && pixel.x < size.x - 2 && pixel.y >= hudBottom + 2.0f &&
                   pixel.y < size.y - 2;
        };
        // Whether any pixel of the 3x3 patch round `pixel` passes `test`.
        const auto anyNear = [&](glm::ivec2 pixel, bool (*test)(const std::uint8_t*)) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (test(picture->PixelAt(pixel.x + dx, pixel.y + dy))) {
                        return true;
                    }
                }
            }
            return false;
        };

        glm::vec2 low(1e9f), high(-1e9f);
        for (const std::string& name : c.ground) {
            SCOPED_TRACE(name);
            const Engine::Ref<Engine::SceneObject> ground = scene.FindObject(name);
            ASSERT_TRUE(ground);
            ASSERT_TRUE(ground->Find<Engine::MeshView>());
            glm::vec3 centre, half;
            BoxOf(*ground, centre, half);
            low = glm::min(low, glm::vec2(centre.x, centre.z) - glm::vec2(half.x, half.z));
            high = glm::max(high, glm::vec2(centre.x, centre.z) + glm::vec2(half.x, half.z));
            // Along the side facing the camera, just off it: foam. Further out: lighter water
            // in the shallows than out at sea.
            int foam = 0, seen = 0;
            for (const float along : {-0.3f, 0.0f, 0.3f}) {
                glm::ivec2 at;
                if (!pixelOf({centre.x + along * half.x, 0.0f, centre.z - half.z - 0.05f}, at)) {
                    continue;
                }
                ++seen;
                foam += anyNear(at, IsFoam) ? 1 : 0;
            }
            ASSERT_GT(seen, 0) << "the ground's waterline shows";
            EXPECT_GE(foam * 3, seen * 2) << foam << " of " << seen << " points by the waterline are foam";
        }

        // Round the whole stage, out at sea (five units beyond its ground): no foam, only sea.
        const glm::vec2 middle = 0.5f * (low + high);
        const float radius = 0.5f * glm::length(high - low) + 5.0f;
        int checked = 0;
        for (int i = 0; i < 32; ++i) {
            const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 32.0f;
            glm::ivec2 at;
            if (!pixelOf({middle.x + radius * std::cos(angle), 0.0f, middle.y + radius * std::sin(angle)},
                         at)) {
                continue;
            }
            ++checked;
            EXPECT_FALSE(anyNear(at, IsFoam)) << "foam out at sea at pixel " << at.x << ", " << at.y;
        }
        EXPECT_GT(checked, 3) << "enough of the sea round the stage shows";

        // The shallows: the water a unit off the first ground's front is lighter than out at sea
        // straight beyond it, nearer the camera (where the sea is seen more steeply, so darker).
        const Engine::Ref<Engine::SceneObject> first = scene.FindObject(c.ground.front());
        glm::vec3 centre, half;
        BoxOf(*first, centre, half);
        const float frontZ = centre.z - half.z;
        glm::ivec2 shallow, deep;
        if (pixelOf({centre.x, 0.0f, frontZ - 1.0f}, shallow) &&
            pixelOf({centre.x, 0.0f, frontZ - 5.0f}, deep) && IsSea(picture->PixelAt(deep.x, deep.y))) {
            EXPECT_GT(Brightness(picture->PixelAt(shallow.x, shallow.y)),
                      Brightness(picture->PixelAt(deep.x, deep.y)) + 30)
                << "the shallows are lighter than the open sea";
        }
    }
}

std::string SizeName(const ::testing::TestParamInfo<glm::ivec2>& info) {
    return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
}

INSTANTIATE_TEST_SUITE_P(PhoneAndDesktopShapes, GameShore,
                         ::testing::Values(glm::ivec2(720, 1280), glm::ivec2(1280, 720)), SizeName);

} // namespace
} // namespace Render

#endif
