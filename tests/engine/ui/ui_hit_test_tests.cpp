/*
 * Checks which UI object a screen point lands on and what a press there does. The fixture nests a
 * button in a full-screen image panel under a HUD, so a point can land on the button, on the panel
 * beside it, or on nothing once the panel is off or lets the pointer through. UiHitTest reports
 * the object and button it found; UiPressAt also clicks, and its result tells whether the UI took
 * the press. The shared click count shows whether the handler ran.
 */
#include "engine/core/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_pointer.hpp"
#include "engine/ui/ui_rect.hpp"

#include <gtest/gtest.h>

namespace Engine {
namespace {

constexpr glm::vec2 screen{720.0f, 1280.0f};

// A HUD with a full-screen result panel (an image) holding a restart button at its centre.
class UiHitTestTest : public ::testing::Test {
protected:
    UiHitTestTest() {
        hud = scene.CreateObject("HUD");
        hud->Add<UiRect>();
        panel = scene.CreateObject("Result", hud.Get());
        panel->Add<UiRect>();
        panelImage = Ref<Image>(panel->Add<Image>());
        restart = scene.CreateObject("Restart", panel.Get());
        UiRect& rect = restart->Add<UiRect>();
        // With both anchors on the centre point, the offsets alone give the size: 200 x 80 pixels,
        // from (260, 600) to (460, 680) on this screen.
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        rect.offsetMin = {-100, -40};
        rect.offsetMax = {100, 40};
        button = Ref<Button>(restart->Add<Button>());
        button->AddClickHandler([this] { ++clicks; });
    }

    Scene scene;
    Ref<SceneObject> hud;
    Ref<SceneObject> panel;
    Ref<Image> panelImage;
    Ref<SceneObject> restart;
    Ref<Button> button;
    int clicks = 0;
};

TEST_F(UiHitTestTest, TheTopmostWidgetUnderThePointWins) {
    const UiHit onButton = UiHitTest(scene, {360, 640}, screen);
    EXPECT_EQ(onButton.object, restart);
    EXPECT_EQ(onButton.button, button);

    const UiHit besideIt = UiHitTest(scene, {50, 50}, screen);
    EXPECT_EQ(besideIt.object, panel);
    EXPECT_FALSE(besideIt.button);
}

TEST_F(UiHitTestTest, AnImageThatIsNotHitTestableLetsThePointerThrough) {
    panelImage->hitTestable = false;
    // Behind the panel is only the HUD, whose bare rectangle shows nothing and so takes no
    // pointer.
    EXPECT_FALSE(UiHitTest(scene, {50, 50}, screen));
    EXPECT_EQ(UiHitTest(scene, {360, 640}, screen).object, restart);
}

TEST_F(UiHitTestTest, InactiveObjectsAndDisabledWidgetsAreNotHit) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // The rows share the fixture's scene, so each must restore what it changed before the next
        // one runs.
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"panel inactive", [&] { panel->SetEnabled(false); },
         [&] {
             panel->SetEnabled(true);
         }},
        {"HUD inactive", [&] { hud->SetEnabled(false); },
         [&] {
             hud->SetEnabled(true);
         }},
        {"image and button disabled",
         [&] {
             // Both must go: with only the button disabled, the panel's image would still take the
             // point.
             panelImage->SetEnabled(false);
             button->SetEnabled(false);
         },
         [&] {
             panelImage->SetEnabled(true);
             button->SetEnabled(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_FALSE(UiHitTest(scene, {360, 640}, screen));
        EXPECT_FALSE(UiPressAt(scene, {360, 640}, screen));
        c.undo();
    }
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiHitTestTest, LabelsDoNotTakeThePointer) {
    // The image would otherwise take the point and hide what the label does.
    panelImage->hitTestable = false;
    Ref<SceneObject> text = scene.CreateObject("Text", hud.Get());
    text->Add<UiRect>();
    text->Add<Label>().text = "Win";
    EXPECT_FALSE(UiHitTest(scene, {50, 50}, screen));
}

TEST_F(UiHitTestTest, APressOnAButtonClicksItAndIsTakenByTheUi) {
    EXPECT_TRUE(UiPressAt(scene, {360, 640}, screen));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiHitTestTest, APressOnAButtonThatIsNotInteractableIsTakenButClicksNothing) {
    button->interactable = false;
    // True with no click: the press stops at the button and does not fall through to the scene
    // behind.
    EXPECT_TRUE(UiPressAt(scene, {360, 640}, screen));
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiHitTestTest, APressOutsideEveryWidgetReachesTheScene) {
    panel->SetEnabled(false);
    EXPECT_FALSE(UiPressAt(scene, {50, 50}, screen));
}

TEST_F(UiHitTestTest, AButtonScaledDownByATweenIsHitWhereItShows) {
    // At half scale the button shows from x = 310 to 410. So 420 lands on the panel, though it
    // lies inside the unscaled rectangle, and 400 still hits the button.
    restart->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(UiHitTest(scene, {360 + 60, 640}, screen).object, panel);
    EXPECT_EQ(UiHitTest(scene, {360 + 40, 640}, screen).object, restart);
}

} // namespace
} // namespace Engine
