/*
 * Checks that a framebuffer read back has its top row first, that it comes through a PNG unchanged
 * in size and order, and that a failed write names its path. The first test needs a display; the
 * second builds its one-pixel picture by hand.
 */
#include "display_fixture.hpp"
#include "engine/graphics/sprite.hpp"
#include "render/screenshot.hpp"

#include <epoxy/gl.h>
#include <filesystem>
#include <unistd.h>

namespace Render {
namespace {

class ScreenshotTest : public Testing::DisplayTest {};

TEST_F(ScreenshotTest, APngOfTheFramebufferHasItsSizeWithTheTopRowFirst) {
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Red over the top quarter only: in GL's bottom-up rows that is the last quarter.
    glEnable(GL_SCISSOR_TEST);
    // At a height of 48 this starts at row 36 from the bottom and covers 12 rows.
    glScissor(0, size.y * 3 / 4, size.x, size.y / 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Screenshot shot = Read();
    ASSERT_EQ(shot.width, size.x);
    ASSERT_EQ(shot.height, size.y);
    EXPECT_EQ(shot.At(0, 0)[0], 255);
    EXPECT_EQ(shot.At(0, size.y - 1)[2], 255);

    const auto file = std::filesystem::temp_directory_path() /
                      ("bw_render_shot_" + std::to_string(::getpid())) / "frame.png";
    // The test never makes the folder, so WritePng has to.
    WritePng(shot, file);
    const auto loaded = Engine::Sprite::Load(file, "frame");
    EXPECT_EQ(loaded->Width(), size.x);
    EXPECT_EQ(loaded->Height(), size.y);
    EXPECT_EQ(loaded->PixelAt(0, 0)[0], 255);
    EXPECT_EQ(loaded->PixelAt(0, size.y - 1)[2], 255);
    std::filesystem::remove_all(file.parent_path());
}

TEST(Screenshot, WritingToAPlaceThatCannotHoldAFileNamesIt) {
    Screenshot shot{1, 1, {0, 0, 0, 255}};
    try {
        // Nobody can create directories under /proc, so this fails even for root.
        WritePng(shot, "/proc/no/such/place/shot.png");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/proc/no/such/place/shot.png"), std::string::npos);
    }
}

} // namespace
} // namespace Render
