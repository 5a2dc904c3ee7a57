/*
 * Opens small windows, mostly with SDL's off-screen driver, and checks when a window is refused,
 * how queued SDL events become pointer and quit state, and how a portrait size is fitted to a
 * display. The driver is chosen through an environment variable, which must be set before the
 * window is made. Where no OpenGL window can be had, a test is skipped instead of failing, except
 * where the refusal itself is expected.
 */
#include "render/sdl_window.hpp"
#include "tests/named_case.hpp"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace Render {
namespace {

/// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // The name is kept as a pointer and must outlive the object, as a string literal does. The old
    // value is copied, because the text getenv returns may not survive the setenv below.
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // A variable that was unset before is removed again, since SDL could tell an empty value
        // from a missing one.
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

WindowSettings Small(bool hidden) {
    WindowSettings settings;
    settings.size = {64, 48};
    settings.hidden = hidden;
    settings.vsync = false;
    return settings;
}

TEST(SdlWindow, AShownWindowIsRefusedWhenOnlyTheOffscreenDriverCanDraw) {
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    try {
        SdlWindow window(Small(false));
        FAIL() << "expected a WindowError";
    } catch (const WindowError& error) {
        EXPECT_NE(std::string(error.what()).find("no display"), std::string::npos) << error.what();
    }
}

TEST(SdlWindow, AHiddenWindowDrawsWithTheOffscreenDriver) {
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    try {
        SdlWindow window(Small(true));
        EXPECT_EQ(window.DrawableSize(), glm::ivec2(64, 48));
        EXPECT_FALSE(window.QuitRequested());
        EXPECT_FALSE(window.Pointer().held);
    } catch (const WindowError& error) {
        GTEST_SKIP() << "this SDL or Mesa has no off-screen OpenGL: " << error.what();
    }
}

// Events pushed into SDL's queue arrive in the next `PollEvents` as the window's own would.
TEST(SdlWindow, AClickAndATapBetweenTwoPollsAreEachSeenAsAPress) {
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    // Held in an optional so that creation can be tried inside the try block while the window
    // lives on after it.
    std::optional<SdlWindow> window;
    try {
        window.emplace(Small(true));
    } catch (const WindowError& error) {
        GTEST_SKIP() << "this SDL or Mesa has no off-screen OpenGL: " << error.what();
    }
    // Takes away events left from creating the window, so that the next poll sees only those
    // pushed below.
    window->PollEvents();
    SDL_Event event{};
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        event = {};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 10;
        event.button.y = 20;
        // SDL copies the event into its queue, so the same variable can be refilled at once. Both
        // halves of the click are queued before a single poll.
        SDL_PushEvent(&event);
    }
    window->PollEvents();
    EXPECT_EQ(window->Pointer(), (Engine::PointerState{false, {10, 20}, true}));
    window->PollEvents();
    EXPECT_FALSE(window->Pointer().pressed) << "a press is seen by one poll";

    for (const Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        event = {};
        event.type = type;
        event.tfinger.fingerId = 4;
        event.tfinger.x = 0.5f;
        event.tfinger.y = 0.25f;
        SDL_PushEvent(&event);
    }
    window->PollEvents();
    // The finger's fractions are scaled by the window: 0.5 * 64 = 32 and 0.25 * 48 = 12.
    EXPECT_EQ(window->Pointer(), (Engine::PointerState{false, {32, 12}, true}));
}

TEST(SdlWindow, EscapeAsksToCloseAsTheCloseButtonDoes) {
    ScopedEnvironment offscreen("SDL_VIDEODRIVER", "offscreen");
    std::optional<SdlWindow> window;
    try {
        window.emplace(Small(true));
    } catch (const WindowError& error) {
        GTEST_SKIP() << "this SDL or Mesa has no off-screen OpenGL: " << error.what();
    }
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&event);
    window->PollEvents();
    // The space key goes first, because the quit request, once seen, could not show that other
    // keys are ignored.
    EXPECT_FALSE(window->QuitRequested()) << "other keys do nothing";
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
    window->PollEvents();
    EXPECT_TRUE(window->QuitRequested());
}

struct FitCase : BwTesting::NamedCase {
    glm::ivec2 usable;
    glm::ivec2 expected;
};

// Test lists show a case by its name.
class PortraitFit : public ::testing::TestWithParam<FitCase> {};

// The tighter side decides the size: 1040 rows allow a width of 1040 * 9 / 16 = 585, and 450
// columns allow a height of 450 * 16 / 9 = 800. For a 1 by 1 area the width would come to 0.56, so
// neither side may drop below 1.
TEST_P(PortraitFit, IsTheLargestNineBySixteenThatFitsOrThePreferredSizeWhenThatFits) {
    const glm::ivec2 fitted = FitPortraitWindow(GetParam().usable, {720, 1280});
    EXPECT_EQ(fitted, GetParam().expected);
    EXPECT_LE(fitted.x, GetParam().usable.x);
    EXPECT_LE(fitted.y, GetParam().usable.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortraitFit,
    ::testing::Values(FitCase{"ATallScreenKeepsThePreferredSize", {1440, 2560}, {720, 1280}},
                      FitCase{"ExactlyThePreferredSizeKeepsIt", {720, 1280}, {720, 1280}},
                      FitCase{"AFullHdScreenWithAPanelIsFilledTopToBottom", {1920, 1040}, {585, 1040}},
                      FitCase{"ANarrowScreenIsFilledSideToSide", {450, 1600}, {450, 800}},
                      FitCase{"ATinyScreenStillGetsAWindow", {1, 1}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlWindow, AWindowFittedToTheDisplayFitsItsUsableArea) {
    if (!SdlWindow::DisplayAvailable()) {
        GTEST_SKIP() << "no display";
    }
    WindowSettings settings = Small(true);
    // A 9:16 size far beyond usual displays, so the fit has to shrink it.
    settings.size = {9000, 16000};
    settings.fitToDisplay = true;
    std::optional<SdlWindow> window;
    try {
        window.emplace(settings);
    } catch (const WindowError& error) {
        GTEST_SKIP() << "no OpenGL window here: " << error.what();
    }
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    int width = 0;
    int height = 0;
    // The window is found through the GL context that its creation made current, and its real size
    // is compared with what the fitting function gives for the same area.
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &width, &height);
    EXPECT_EQ(glm::ivec2(width, height), FitPortraitWindow({usable.w, usable.h}, settings.size));
    EXPECT_LE(height, usable.h);
}

TEST(SdlWindow, ANonPositiveSizeIsRefused) {
    WindowSettings settings = Small(true);
    // One side of zero is enough for a refusal, even though the other is positive.
    settings.size = {0, 10};
    EXPECT_THROW(SdlWindow window(settings), WindowError);
}

} // namespace
} // namespace Render
