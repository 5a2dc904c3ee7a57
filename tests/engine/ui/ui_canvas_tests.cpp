#include "engine/core/scene.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"

#include <gtest/gtest.h>
#include <string>

namespace Engine {
namespace {

class UiCanvasTest : public ::testing::Test {
protected:
    UiCanvasTest() {
        hud = scene.CreateObject("HUD");
        hud->Add<UiRect>();
        canvas = &hud->Add<UiCanvas>();
        top = &Rect("Top", hud.Get(), {0, 0}, {1, 0}, {0, 0}, {0, 30});
        canvas->reservedTop = Ref<UiRect>(*top);
    }

    UiRect& Rect(const char* name, SceneObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                 glm::vec2 offsetMin, glm::vec2 offsetMax) {
        UiRect& rect = scene.CreateObject(name, parent)->Add<UiRect>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.offsetMin = offsetMin;
        rect.offsetMax = offsetMax;
        return rect;
    }

    Scene scene;
    Ref<SceneObject> hud;
    UiCanvas* canvas = nullptr;
    UiRect* top = nullptr;
};

TEST_F(UiCanvasTest, TheUnitIsAShareOfTheShorterSide) {
    EXPECT_FLOAT_EQ(UiCanvas::UnitFor({720, 1280}), 7.2f);
    EXPECT_FLOAT_EQ(UiCanvas::UnitFor({1920, 1080}), 10.8f);
    EXPECT_FLOAT_EQ(UiCanvas::UnitFor({1080, 2340}, 50.0f), 21.6f);
    EXPECT_FLOAT_EQ(UiCanvas::UnitFor({720, 1280}, 0.0f), 7.2f)
        << "a unit count that is not positive is the default";
    canvas->unitsPerShortSide = 200.0f;
    EXPECT_FLOAT_EQ(canvas->UnitIn({720, 1280}), 3.6f);
}

TEST_F(UiCanvasTest, OffsetsBelowACanvasAreLayoutUnitsSoTheLayoutScalesWithTheScreen) {
    // A 20 x 10 box 2 units in from the top-right corner, inside the band.
    UiRect& box = Rect("Box", &top->GetObject(), {1, 0}, {1, 0}, {-22, 2}, {-2, 12});
    EXPECT_EQ(box.ScreenRectIn({720, 1280}),
              (ScreenRect{{720 - 22 * 7.2f, 2 * 7.2f}, {720 - 2 * 7.2f, 12 * 7.2f}}));
    EXPECT_EQ(box.ScreenRectIn({540, 960}),
              (ScreenRect{{540 - 22 * 5.4f, 2 * 5.4f}, {540 - 2 * 5.4f, 12 * 5.4f}}));
    const glm::vec2 landscape = box.LayoutRect({1280, 720}).Size();
    EXPECT_NEAR(landscape.x, 20 * 7.2f, 1e-3f) << "landscape: the height is the short side";
    EXPECT_NEAR(landscape.y, 10 * 7.2f, 1e-3f);

    // The same offsets outside any canvas are pixels.
    UiRect& plain = Rect("Plain", nullptr, {1, 0}, {1, 0}, {-22, 2}, {-2, 12});
    EXPECT_EQ(plain.ScreenRectIn({720, 1280}), (ScreenRect{{698, 2}, {718, 12}}));
}

TEST_F(UiCanvasTest, TheReservedTopIsTheBottomOfTheLowestWidgetShownInTheBandPlusTheMargin) {
    const glm::vec2 screen{720, 1280};
    EXPECT_EQ(canvas->ReservedTopIn(screen), 0.0f) << "nothing shown in the band";

    Label& title = Rect("Title", &top->GetObject(), {0, 0}, {1, 0}, {0, 2}, {0, 10}).GetObject().Add<Label>();
    title.text = std::string("Stage 1");
    UiRect& bar = Rect("Bar", &top->GetObject(), {0, 0}, {1, 0}, {0, 12}, {0, 18});
    bar.GetObject().Add<Image>();
    // A layout-only node reaching lower is no widget: it reserves nothing.
    Rect("Group", &top->GetObject(), {0, 0}, {1, 0}, {0, 0}, {0, 28});
    canvas->reservedMargin = 1.5f;
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 19.5f * 7.2f);
    EXPECT_FLOAT_EQ(UiCanvas::ReservedTop(scene, screen), 19.5f * 7.2f);

    // A scale punch does not move it; hiding the lowest widget does.
    bar.GetTransform().SetLocalScale({1.5f, 1.5f, 1});
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 19.5f * 7.2f);
    bar.GetObject().SetEnabled(false);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 11.5f * 7.2f);

    hud->SetEnabled(false);
    EXPECT_EQ(UiCanvas::ReservedTop(scene, screen), 0.0f) << "a hidden UI keeps nothing";
}

TEST_F(UiCanvasTest, TheReservedTopFollowsEveryChangeInTheBandBetweenReads) {
    const glm::vec2 screen{720, 1280};
    // A widget two levels down, laid out through a group: the band is exactly its layout bottom.
    UiRect& group = Rect("Group", &top->GetObject(), {0, 0}, {1, 1}, {0, 3}, {0, -3});
    UiRect& icon = Rect("Icon", &group.GetObject(), {0, 0}, {0, 0}, {1, 1}, {9, 9});
    icon.GetObject().Add<Image>();
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 12 * 7.2f);

    // Values changed in place (as a tween does) are seen at the next read.
    group.offsetMin.y = 5;
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 14 * 7.2f);
    top->anchorMin.y = 0.5f;
    top->anchorMax.y = 0.5f;
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);

    // A canvas that arrives inside the band changes the unit of its own node and all below it.
    group.GetObject().Add<UiCanvas>().unitsPerShortSide = 50.0f;
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 640 + 5 * 14.4f + 9 * 14.4f);

    // So does a lower widget that shows later, under a group that was hidden at the last read.
    UiRect& hidden = Rect("Hidden", &top->GetObject(), {0, 0}, {1, 0}, {0, 0}, {0, 40});
    Label& note = Rect("Note", &hidden.GetObject(), {0, 0}, {1, 1}, {}, {}).GetObject().Add<Label>();
    note.text = std::string("!");
    hidden.GetObject().SetEnabled(false);
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);
    hidden.GetObject().SetEnabled(true);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 640 + 40 * 7.2f);
    note.text.clear();
    EXPECT_EQ(canvas->ReservedTopIn(screen), icon.LayoutRect(screen).max.y);
}

TEST_F(UiCanvasTest, TheReservedTopForgetsWhatWasDestroyedAndFindsWhatIsLeftInItsPlace) {
    const glm::vec2 screen{720, 1280};
    const float unit = 7.2f;
    Rect("Icon", &top->GetObject(), {0, 0}, {0, 0}, {0, 0}, {9, 9}).GetObject().Add<Image>();
    UiRect& low = Rect("Low", &top->GetObject(), {0, 0}, {1, 0}, {0, 0}, {0, 40});
    low.GetObject().Add<Label>().text = std::string("low");
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 40 * unit);
    scene.Destroy(low.GetObject());
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 9 * unit) << "a destroyed widget shows nothing";

    // An object's first rectangle lays it out; when it goes, the next one does.
    UiRect& first = Rect("Twice", &top->GetObject(), {0, 0}, {1, 0}, {0, 0}, {0, 12});
    SceneObject& twice = first.GetObject();
    UiRect& second = twice.Add<UiRect>();
    second.anchorMax = {1, 0};
    second.offsetMax = {0, 20};
    twice.Add<Image>();
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 12 * unit);
    scene.Destroy(first);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 20 * unit);

    // The rectangle above the band moves it; once destroyed, the band is laid out in the screen.
    UiRect& hudRect = *hud->Find<UiRect>();
    hudRect.offsetMin.y = 10;
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 30 * unit);
    scene.Destroy(hudRect);
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 20 * unit);

    // A band node moved elsewhere is read where it now is.
    UiRect& shelf = Rect("Shelf", hud.Get(), {0, 0}, {1, 0}, {0, 50}, {0, 60});
    top->GetObject().SetParent(&shelf.GetObject());
    EXPECT_FLOAT_EQ(canvas->ReservedTopIn(screen), 70 * unit);
}

TEST_F(UiCanvasTest, AWidgetIsANodeThatShowsSomething) {
    UiRect& group = Rect("Group", hud.Get(), {0, 0}, {1, 1}, {}, {});
    EXPECT_FALSE(IsWidget(group));
    Label& label = group.GetObject().Add<Label>();
    EXPECT_FALSE(IsWidget(group)) << "a label without text shows nothing";
    label.text = "x 3";
    EXPECT_TRUE(IsWidget(group));
    group.GetObject().SetEnabled(false);
    EXPECT_FALSE(IsWidget(group));
}

} // namespace
} // namespace Engine
