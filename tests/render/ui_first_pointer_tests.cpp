/*
 * Checks how presses are shared between the buttons of the UI and the scene behind them. Pointer
 * states go through one filter frame by frame: a press that begins on a button clicks it and is
 * hidden from the scene until its release, and one that begins elsewhere passes through. The
 * filter remembers between calls whose press it is, so the order of the steps matters.
 */
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_rect.hpp"
#include "render/ui_first_pointer.hpp"

#include <gtest/gtest.h>

namespace Render {
namespace {

const glm::vec2 screen{100.0f, 200.0f};

struct UiFirstPointerTest : ::testing::Test {
    UiFirstPointerTest() {
        auto object = scene.CreateObject("Restart");
        auto& rect = object->Add<Engine::UiRect>();
        // On the screen of 100 x 200 the button covers y from 0 to 50 over the full width, so the
        // tests use y = 20 for on it and y = 150 for off it.
        rect.anchorMin = {0.0f, 0.0f};
        rect.anchorMax = {1.0f, 0.25f};
        object->Add<Engine::Button>().AddClickHandler([this] { ++clicks; });
    }

    // The state's third field is left at its default here, so the filter has to tell a new press
    // from held turning from false to true.
    Engine::PointerState Step(bool held, glm::vec2 position) {
        return filter.Filter(scene, {held, position}, screen);
    }

    Engine::Scene scene;
    UiFirstPointer filter;
    int clicks = 0;
};

TEST_F(UiFirstPointerTest, APressOnAButtonClicksItAndTheSceneSeesNoPressWhileItIsHeld) {
    EXPECT_FALSE(Step(true, {50, 20}).held);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(filter.PressTakenByUi());
    EXPECT_FALSE(Step(true, {50, 150}).held)
        << "dragging off the button does not give the press to the scene";
    EXPECT_EQ(clicks, 1) << "one press, one click";
    EXPECT_FALSE(Step(false, {50, 150}).held);
    EXPECT_FALSE(filter.PressTakenByUi());
}

TEST_F(UiFirstPointerTest, APressElsewherePassesThroughWithItsPosition) {
    const Engine::PointerState seen = Step(true, {50, 150});
    EXPECT_TRUE(seen.held);
    EXPECT_EQ(seen.position, glm::vec2(50, 150));
    EXPECT_TRUE(Step(true, {50, 20}).held) << "moving onto a button while held is not a press on it";
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiFirstPointerTest, EachNewPressIsJudgedOnItsOwn) {
    Step(true, {50, 20});
    // The release between is what makes the next press a new one; without it the pointer would
    // only be dragged off the button.
    Step(false, {50, 20});
    EXPECT_TRUE(Step(true, {50, 150}).held);
    Step(false, {50, 150});
    EXPECT_FALSE(Step(true, {50, 20}).held);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiFirstPointerTest, AClickShorterThanAFrameOnAButtonClicksItAndElsewhereReachesTheScene) {
    // Held is already false again, so only the third field, pressed, tells that a press came and
    // went between two frames.
    const Engine::PointerState onButton = filter.Filter(scene, {false, {50, 20}, true}, screen);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(onButton.held || onButton.pressed) << "the scene sees nothing of a press the UI took";
    const Engine::PointerState elsewhere = filter.Filter(scene, {false, {50, 150}, true}, screen);
    EXPECT_EQ(elsewhere, (Engine::PointerState{false, {50, 150}, true}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFirstPointerTest, ANewPressWhileStillHeldIsJudgedAgain) {
    Step(true, {50, 150});
    // Held is true in both frames and shows no change. The pressed flag alone marks a second
    // press, which now begins on the button.
    EXPECT_FALSE(filter.Filter(scene, {true, {50, 20}, true}, screen).held);
    EXPECT_EQ(clicks, 1) << "released and pressed again on the button between two frames";
}

} // namespace
} // namespace Render
