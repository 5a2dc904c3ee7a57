#include "render/sdl_window.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace Render {
namespace {

/// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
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

TEST(SdlWindow, ANonPositiveSizeIsRefused) {
    WindowSettings settings = Small(true);
    settings.size = {0, 10};
    EXPECT_THROW(SdlWindow window(settings), WindowError);
}

} // namespace
} // namespace Render
