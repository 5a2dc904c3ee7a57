// The game program itself, in a window (under Xvfb with Mesa), plays the first stage to a win with
// scripted --tap and --click flags, and the pictures it writes show what a player would see.
#if defined(BW_RENDER_HAS_GAME) && defined(BW_GAME_PROGRAM)

#include "engine/graphics/sprite.hpp"
#include "game/replay.hpp"
#include "render/sdl_window.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace Render {
namespace {

namespace fs = std::filesystem;

std::size_t CountPixels(const Engine::Sprite& picture, const std::function<bool(const std::uint8_t*)>& test) {
    std::size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            count += test(picture.PixelAt(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Looks at one pixel in every 4 by 4 block, which is 57,600 samples of a 720x1280 picture, and
// packs red, green and blue into one number so that the set can count them.
std::size_t DistinctColours(const Engine::Sprite& picture) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.Height(); y += 4) {
        for (int x = 0; x < picture.Width(); x += 4) {
            const std::uint8_t* p = picture.PixelAt(x, y);
            colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    }
    return colours.size();
}

// The island's sand, lit: bright and warm, and not blown out to white.
bool IsSand(const std::uint8_t* p) {
    // For example (220, 190, 140) passes, while the same colour dimmed to half, (110, 95, 70),
    // fails on red. The result panel's veil therefore takes sand out of the count.
    return p[0] > 180 && p[0] < 250 && p[1] > 160 && p[2] > 110 && p[0] > p[2] + 35;
}
// Open water: blue-green, clearly bluer than it is red.
bool IsSea(const std::uint8_t* p) {
    // For example (60, 120, 150) passes; a grey has equal channels and fails both tests.
    return p[2] > p[0] + 30 && p[1] > p[0] + 20;
}

// Pixels of the bottom strip of the screen (below the island: the sea, or the panel's veil over it).
std::size_t CountInBottomStrip(const Engine::Sprite& picture, bool (*test)(const std::uint8_t*)) {
    std::size_t count = 0;
    // Row 0 is the top, so in a picture 1280 high these are rows 1080 to 1279. The picture must be
    // at least 200 rows high.
    for (int y = picture.Height() - 200; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            count += test(picture.PixelAt(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The mean brightness (0..255) of the bottom strip.
double BottomStripBrightness(const Engine::Sprite& picture) {
    double sum = 0.0;
    for (int y = picture.Height() - 200; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.PixelAt(x, y);
            sum += (p[0] + p[1] + p[2]) / 3.0;
        }
    }
    // The 200 must match the number of rows in the loop above, or the mean is wrong.
    return sum / (200.0 * picture.Width());
}

TEST(GameScreenshots, TheProgramPlaysTheFirstStageToAWinAndItsPicturesShowTheStageThenTheResultPanel) {
    if (!SdlWindow::DisplayAvailable()) {
        GTEST_SKIP() << "no display to draw on; this test runs under xvfb-run when it is installed";
    }
    const fs::path source(BW_SOURCE_DIR);
    const Replay win = LoadReplay(source / "assets/replays/stage01.replay");
    ASSERT_EQ(win.stage, 0);
    // The process id keeps test programs that run at the same time out of each other's folders.
    const fs::path folder = fs::temp_directory_path() / ("bw_game_screenshots_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);

    // Reads the first tap, so the replay must hold at least one.
    const std::int64_t firstShot = win.taps.front().frame + 20;
    const std::int64_t resultShot = win.frames + 60; // 0.5 s pause, then the panel pops in over 0.3 s
    std::ostringstream command;
    // The run lasts past the last picture and the click: a replay of 600 frames gives the picture
    // at 660, the click at 665 and the end at 670. Paths stand in single quotes so that the shell
    // keeps any spaces in them.
    command << "'" << BW_GAME_PROGRAM << "' --frames " << resultShot + 10 << " --seed " << win.seed
            << " --data-dir '" << (folder / "data").string() << "' --assets '" << (source / "assets").string()
            << "'";
    for (const ReplayTap& tap : win.taps) {
        // Written as frame:x,y+hold, for example `--tap 90:360,640+3`.
        command << " --tap " << tap.frame << ':' << tap.position.x << ',' << tap.position.y << '+'
                << tap.holdFrames;
    }
    // The click comes five frames after the result picture, so the panel is still up when that is
    // taken. Both output streams go to the log, which is read below.
    command << " --screenshot " << firstShot << ":'" << (folder / "first.png").string() << "'"
            << " --screenshot " << resultShot << ":'" << (folder / "result.png").string() << "'"
            << " --click " << resultShot + 5 << ":RestartButton > '" << (folder / "log.txt").string()
            << "' 2>&1";
    // Nothing below makes sense without the pictures, so a failed run stops here. The folder then
    // stays behind with the log in it.
    ASSERT_EQ(std::system(command.str().c_str()), 0) << command.str();

    const auto first = Engine::Sprite::Load(folder / "first.png", "first");
    const auto result = Engine::Sprite::Load(folder / "result.png", "result");
    for (const auto* picture : {first.get(), result.get()}) {
        EXPECT_EQ(picture->Width(), 720);
        EXPECT_EQ(picture->Height(), 1280);
        EXPECT_GT(DistinctColours(*picture), 20u) << "not blank";
    }
    // A twentieth of the picture is 46,080 pixels.
    EXPECT_GT(CountPixels(*first, IsSand), 720u * 1280u / 20) << "the first picture shows the sand island";
    // The strip's 144,000 pixels; the next check wants more than 129,600 of them to be sea.
    const std::size_t strip = 720u * 200u;
    EXPECT_GT(CountInBottomStrip(*first, IsSea), strip * 9 / 10) << "the sea below the island while playing";
    // Compared with the first picture and not with a fixed level, so the check measures the
    // darkening itself.
    EXPECT_LT(BottomStripBrightness(*result), 0.6 * BottomStripBrightness(*first))
        << "the last picture shows the result panel's dark veil over the sea";
    EXPECT_LT(CountPixels(*result, IsSand), CountPixels(*first, IsSand) / 4)
        << "the panel dims the stage behind it";

    std::ifstream log(folder / "log.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The click has no picture of its own, so the program's log is the only sign that it took
    // effect.
    EXPECT_NE(text.find("[Orvane Analytics] Complete. Level 1"), std::string::npos)
        << "the restart click after the win settles the level:\n"
        << text;
    fs::remove_all(folder);
}

} // namespace
} // namespace Render

#endif
