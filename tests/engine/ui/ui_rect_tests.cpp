/*
 * Checks how a UI node's anchors, offsets, pivot and scale turn into a rectangle in screen pixels,
 * with y growing downwards. The fixture builds nodes in its own scene through one helper, and the
 * tests then ask a node for its rectangle on a 720 x 1280 screen. A child takes the nearest
 * ancestor that has a rectangle as its frame. Results are compared for equality, without a
 * tolerance.
 */
#include "engine/core/scene.hpp"
#include "engine/ui/ui_rect.hpp"

#include <gtest/gtest.h>

namespace Engine {
namespace {

constexpr glm::vec2 screen{720.0f, 1280.0f};

class UiRectTest : public ::testing::Test {
protected:
    UiRect& AddRect(const char* name, SceneObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                    glm::vec2 offsetMin = {}, glm::vec2 offsetMax = {}) {
        UiRect& rect = scene.CreateObject(name, parent)->Add<UiRect>();
        rect.anchorMin = anchorMin;
        rect.anchorMax = anchorMax;
        rect.offsetMin = offsetMin;
        rect.offsetMax = offsetMax;
        return rect;
    }

    Scene scene;
};

TEST_F(UiRectTest, ARootStretchedOverItsParentFillsTheScreen) {
    UiRect& root = AddRect("HUD", nullptr, {0, 0}, {1, 1});
    EXPECT_EQ(root.ScreenRectIn(screen), (ScreenRect{{0, 0}, {720, 1280}}));
}

TEST_F(UiRectTest, EqualAnchorsPinAFixedSizeBoxToAPointOfTheParent) {
    // A 200 x 80 button centred 100 px above the bottom edge.
    UiRect& button = AddRect("Restart", nullptr, {0.5f, 1}, {0.5f, 1}, {-100, -140}, {100, -60});
    EXPECT_EQ(button.ScreenRectIn(screen), (ScreenRect{{260, 1140}, {460, 1220}}));
}

TEST_F(UiRectTest, AChildIsLaidOutInItsParentsRectangle) {
    // The anchors give (0, 0) to (360, 640); the offsets then move both corners inwards by 10 and
    // 20.
    UiRect& panel = AddRect("Panel", nullptr, {0, 0}, {0.5f, 0.5f}, {10, 20}, {-10, -20});
    SceneObject* plain = scene.CreateObject("Plain", &panel.GetObject()).Get();
    // Half of the panel's 340 px width is 170, so the left edge falls at 10 + 170 = 180.
    UiRect& child = AddRect("Child", plain, {0.5f, 0}, {1, 1});

    EXPECT_EQ(panel.ScreenRectIn(screen), (ScreenRect{{10, 20}, {350, 620}}));
    // The plain object in between has no rectangle: the child lays out in the panel's.
    EXPECT_EQ(child.ScreenRectIn(screen), (ScreenRect{{180, 20}, {350, 620}}));
}

TEST_F(UiRectTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    UiRect& panel = AddRect("Panel", nullptr, {0, 0}, {0, 0}, {100, 100}, {300, 200});
    UiRect& child = AddRect("Child", &panel.GetObject(), {0, 0}, {0.5f, 1});
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});

    EXPECT_EQ(panel.LayoutRect(screen), (ScreenRect{{100, 100}, {300, 200}}));
    // The 200 x 100 box halves to 100 x 50 around its centre (200, 150); the layout rectangle
    // above ignores the node's own scale.
    EXPECT_EQ(panel.ScreenRectIn(screen), (ScreenRect{{150, 125}, {250, 175}}));
    EXPECT_EQ(child.ScreenRectIn(screen), (ScreenRect{{150, 125}, {200, 175}}));

    child.GetTransform().SetLocalScale({2, 3, 1});
    // Scales multiply down the tree: 0.5 * 2 = 1 and 0.5 * 3 = 1.5.
    EXPECT_EQ(child.ShownScale(), glm::vec2(1.0f, 1.5f));
    child.GetTransform().SetLocalScale({1, 1, 1});

    panel.pivot = {0, 0};
    EXPECT_EQ(panel.ScreenRectIn(screen), (ScreenRect{{100, 100}, {200, 150}}));
}

TEST_F(UiRectTest, AMirroredNodeStaysUpright) {
    UiRect& panel = AddRect("Panel", nullptr, {0, 0}, {0, 0}, {100, 100}, {300, 200});
    panel.GetTransform().SetLocalScale({-1, 1, 1});
    // The sign of the scale is dropped, as swapped edges would give a box that contains no point.
    EXPECT_EQ(panel.ScreenRectIn(screen), (ScreenRect{{100, 100}, {300, 200}}));
}

TEST(ScreenRect, ContainsItsEdgesAndNothingWhenInverted) {
    const ScreenRect rect{{10, 10}, {20, 30}};
    EXPECT_TRUE(rect.Contains({10, 10}));
    EXPECT_TRUE(rect.Contains({20, 30}));
    EXPECT_FALSE(rect.Contains({9.9f, 15}));
    EXPECT_FALSE(rect.Contains({15, 30.1f}));
    EXPECT_FALSE((ScreenRect{{20, 20}, {10, 10}}).Contains({15, 15}));
}

} // namespace
} // namespace Engine
