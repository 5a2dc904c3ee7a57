/*
 * Draws small HUD scenes in a real window and judges them by the pixels read back. A test places
 * widgets on nodes by screen fractions, DrawAndRead clears, draws and reads the frame, and At
 * samples it at a fraction. The scene and renderer belong to the fixture, so no widget carries
 * over from one test to the next.
 */
#include "display_fixture.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"
#include "render/hud_renderer.hpp"

#include <epoxy/gl.h>

namespace Render {
namespace {

class HudRendererTest : public Testing::DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // here before a renderer is made without a display.
        if (!IsSkipped()) {
            hud = std::make_unique<HudRenderer>();
        }
    }
    void TearDown() override {
        // The renderer goes before the base tears down, so it is destroyed while the fixture's
        // window and device are still there.
        hud.reset();
        DisplayTest::TearDown();
    }

    /// A node covering the screen fraction `min`..`max` (0..1, origin top-left).
    Engine::SceneObject& Node(const std::string& name, glm::vec2 min, glm::vec2 max) {
        auto object = scene.CreateObject(name);
        auto& rect = object->Add<Engine::UiRect>();
        rect.anchorMin = min;
        rect.anchorMax = max;
        return *object;
    }

    Screenshot DrawAndRead() {
        // Clearing to opaque black means that a lit pixel in the picture was drawn by the HUD.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        hud->Draw(scene, window->DrawableSize(), 1.0f / 60.0f);
        return Read();
    }

    static glm::ivec3 At(const Screenshot& shot, float fx, float fy) {
        // Scaling by the size less one keeps fraction 1.0 on the last pixel instead of one past
        // it: with a width of 101, 0.5 gives column 50 and 1.0 gives column 100.
        const std::uint8_t* p = shot.At(static_cast<int>(fx * static_cast<float>(shot.width - 1)),
                                        static_cast<int>(fy * static_cast<float>(shot.height - 1)));
        return {p[0], p[1], p[2]};
    }

    Engine::Scene scene;
    std::unique_ptr<HudRenderer> hud;
};

TEST_F(HudRendererTest, AnImageWithoutASpriteIsABoxOfItsColourAtItsRectangle) {
    // Only the upper half is covered, so a picture read upside down would swap the two samples
    // below.
    Node("Top", {0, 0}, {1, 0.5f}).Add<Engine::Image>().color = {1, 0, 0, 1};
    const Screenshot shot = DrawAndRead();
    EXPECT_EQ(At(shot, 0.5f, 0.25f), glm::ivec3(255, 0, 0));
    EXPECT_EQ(At(shot, 0.5f, 0.75f), glm::ivec3(0, 0, 0)) << "rows are read top first";
}

TEST_F(HudRendererTest, ASpritesPixelsAreDrawnTintedByTheImageColour) {
    // 4 by 4 pixels of four bytes, all 255, make an opaque white sprite. White times the tint is
    // the tint itself, so pure green is expected.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
    auto sprite = std::make_unique<Engine::Sprite>("white", 4, 4, pixels);
    auto& image = Node("Icon", {0, 0}, {1, 1}).Add<Engine::Image>();
    // The image gets a reference made from a raw pointer while the local unique_ptr keeps
    // ownership, so the sprite must live until the drawing is done.
    image.sprite = Engine::Ref<Engine::Sprite>(sprite.get());
    image.color = {0, 1, 0, 1};
    EXPECT_EQ(At(DrawAndRead(), 0.5f, 0.5f), glm::ivec3(0, 255, 0));
}

TEST_F(HudRendererTest, ASliderFillsTheFractionOfItsValue) {
    auto& slider = Node("Bar", {0.1f, 0.4f}, {0.9f, 0.6f}).Add<Engine::Slider>();
    slider.SetMaxValue(4.0f);
    // The bar spans 0.1 to 0.9 of the width and 1 of 4 fills a quarter, so the fill ends at 0.1 +
    // 0.8 / 4 = 0.3. The samples at 0.2 and 0.8 lie well to either side.
    slider.SetValue(1.0f);
    const Screenshot shot = DrawAndRead();
    const glm::ivec3 filled = At(shot, 0.2f, 0.5f);
    const glm::ivec3 empty = At(shot, 0.8f, 0.5f);
    EXPECT_GT(filled.g, 150);
    EXPECT_LT(empty.g, 60);
    EXPECT_GT(empty.b, 0) << "the empty track is drawn too";
}

TEST_F(HudRendererTest, AButtonWithoutAnImageIsAFilledBoxAndDimsWhenNotInteractable) {
    auto& button = Node("Restart", {0.2f, 0.2f}, {0.8f, 0.8f}).Add<Engine::Button>();
    const glm::ivec3 active = At(DrawAndRead(), 0.5f, 0.5f);
    EXPECT_GT(active.r, 200);
    button.interactable = false;
    const glm::ivec3 dimmed = At(DrawAndRead(), 0.5f, 0.5f);
    // Dimming is measured against the active button's own brightness, so the test doesn't fix an
    // exact shade.
    EXPECT_LT(dimmed.r, active.r - 60);
}

TEST_F(HudRendererTest, ALabelDrawsItsTextInItsColourInsideItsRectangle) {
    auto& label = Node("Title", {0, 0.4f}, {1, 0.6f}).Add<Engine::Label>();
    label.text = "WIN";
    label.color = {1, 1, 0, 1};
    label.fontScale = 2.0f;
    const Screenshot shot = DrawAndRead();
    int yellow = 0;
    int outside = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const std::uint8_t* p = shot.At(x, y);
            // The thresholds leave out the dark blends at glyph edges, so only nearly full yellow
            // counts.
            const bool isYellow = p[0] > 200 && p[1] > 200 && p[2] < 80;
            const bool inside =
                y >= static_cast<int>(0.4f * shot.height) && y <= static_cast<int>(0.6f * shot.height);
            yellow += isYellow && inside ? 1 : 0;
            outside += isYellow && !inside ? 1 : 0;
        }
    }
    // Both counts are needed: text that isn't drawn at all would also leave nothing outside the
    // box.
    EXPECT_GT(yellow, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(HudRendererTest, TextIsStillDrawnAfterTheScreenChangesSize) {
    auto& label = Node("Title", {0, 0}, {1, 0.5f}).Add<Engine::Label>();
    label.text = "WIN";
    label.color = {1, 1, 0, 1};
    label.fontScale = 3.0f;
    const auto yellowPixels = [](const Screenshot& shot) {
        int count = 0;
        for (std::size_t i = 0; i < shot.pixels.size(); i += 4) {
            count += shot.pixels[i] > 200 && shot.pixels[i + 1] > 200 && shot.pixels[i + 2] < 80 ? 1 : 0;
        }
        return count;
    };
    // First a much taller screen (a larger font), then the window's: the font texture is rebuilt.
    hud->Draw(scene, {size.x, size.y * 4}, 1.0f / 60.0f);
    // DrawAndRead clears first, so pixels left by the taller draw can't be counted here.
    EXPECT_GT(yellowPixels(DrawAndRead()), 20);
}

TEST_F(HudRendererTest, InactiveWidgetsAreNotDrawn) {
    Node("Hidden", {0, 0}, {1, 1}).Add<Engine::Image>().color = {1, 0, 0, 1};
    // The switch is on the object, not on the image. A red box drawn all the same would fill the
    // screen and show at the centre.
    scene.FindObject("Hidden")->SetEnabled(false);
    EXPECT_EQ(At(DrawAndRead(), 0.5f, 0.5f), glm::ivec3(0, 0, 0));
}

TEST(HudFontSize, TheBaseFontSizeIsFourLayoutUnits) {
    // In these cases a layout unit is a hundredth of the shorter side: 720 gives 7.2, and four of
    // them 28.8. Turning the screen on its side therefore changes nothing.
    const struct {
        glm::ivec2 screen;
        float expected;
    } cases[] = {{{720, 1280}, 28.8f}, {{1280, 720}, 28.8f}, {{540, 960}, 21.6f}, {{1080, 2340}, 43.2f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(HudRenderer::BaseFontSizeFor(c.screen), c.expected)
            << c.screen.x << "x" << c.screen.y;
    }
}

} // namespace
} // namespace Render
