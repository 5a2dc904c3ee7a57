// The shipped HUD drawn with the real font at every screen size we ship for: each label's text stays
// inside its widget, so a text that grows with the font never spills onto a neighbour.
#ifdef BW_RENDER_HAS_GAME

#include "display_fixture.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/settings_store.hpp"
#include "game/ad_simulator.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"
#include "render/hud_renderer.hpp"
#include "tests/named_case.hpp"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace Render {
namespace {

using Result = GamePlayController::GameResult;
using Reason = GamePlayController::ResultReason;

// These sizes are passed to Draw and the window is not resized for them, so a shape larger than
// the display can be checked too.
const glm::ivec2 sizes[] = {{540, 960}, {720, 1280}, {1080, 2340}, {1280, 720}, {1920, 1080}};

// A result of None leaves the stage in play with no panel forced. The name in the base comes first
// in the braces, followed by these fields in order.
struct TextCase : BwTesting::NamedCase {
    int level;
    Result result;
    Reason reason;
    bool advert;
};

// Test lists show a case by its name.
class HudTextFit : public Testing::DisplayTest, public ::testing::WithParamInterface<TextCase> {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        hud = std::make_unique<HudRenderer>();
        GameSessionOptions options;
        options.assetsDir = std::filesystem::path(BW_SOURCE_DIR) / "assets";
        options.settings = std::make_shared<Engine::SettingsStore>();
        // The level is written before the session is built, because the session is given its
        // settings at construction.
        options.settings->WriteInt("level", GetParam().level);
        session = std::make_unique<GameSession>(options);
    }
    void TearDown() override {
        // The session and the renderer are let go before the base tears down the display they were
        // set up on.
        session.reset();
        hud.reset();
        DisplayTest::TearDown();
    }

    std::unique_ptr<HudRenderer> hud;
    std::unique_ptr<GameSession> session;
};

TEST_P(HudTextFit, EveryTextStaysInsideItsWidgetAtEverySize) {
    const auto& c = GetParam();
    session->RunFrames(2);
    if (c.result != Result::None) {
        // The result is set directly on the controller, so a panel can be reached without playing
        // a stage to its end.
        session->Controller().gameResult = c.result;
        session->Controller().resultReason = c.reason;
        session->RunFrames(60); // the panel shows and pops in
    }
    // This comes after the result block, so the advert case opens it over a time-up panel that has
    // already run its 60 frames.
    if (c.advert) {
        session->Controller().adSim->Open({});
        session->RunFrames(1);
    }
    for (const glm::ivec2 screen : sizes) {
        SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
        // No game frame runs between sizes, so the same state is drawn each time and only the
        // screen size differs.
        hud->Draw(session->GetScene(), screen, 1.0f / 60.0f);
        // With no texts the loop below would check nothing and still pass.
        ASSERT_FALSE(hud->DrawnTexts().empty());
        for (const auto& text : hud->DrawnTexts()) {
            // A pixel of give for the glyphs' own rounding.
            EXPECT_GE(text.text.min.x, text.box.min.x - 1.0f) << text.name;
            EXPECT_LE(text.text.max.x, text.box.max.x + 1.0f) << text.name;
            EXPECT_GE(text.text.min.y, text.box.min.y - 1.0f) << text.name;
            EXPECT_LE(text.text.max.y, text.box.max.y + 1.0f) << text.name;
        }
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores. The panel and advert cases use level 0, while the two entry cases pick
// the level whose texts they are about.
INSTANTIATE_TEST_SUITE_P(
    Cases, HudTextFit,
    ::testing::Values(
        TextCase{"TheLongestStageNameOnEntry", 1, Result::None, Reason::None, false},
        TextCase{"AStageWithFourteenKindsOnEntry", 11, Result::None, Reason::None, false},
        TextCase{"TheWinPanel", 0, Result::Win, Reason::AllCleared, false},
        TextCase{"TheLossPanelWithItsLongestReason", 0, Result::Lose, Reason::ChargesSpent, false},
        TextCase{"TheTimeUpPanelWithItsContinueButton", 0, Result::TimesUp, Reason::TimeRanOut, false},
        TextCase{"TheAdvert", 0, Result::TimesUp, Reason::TimeRanOut, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Render

#endif
