#pragma once

#include "engine/core/input.hpp"

#include <algorithm>
#include <glm/vec2.hpp>
#include <stdexcept>
#include <string>

namespace Render {

/// Raised when a window or its OpenGL context cannot be made (no display, no OpenGL 3.3).
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How a window is made.
struct WindowSettings {
    /// Shown in the title bar.
    std::string title = "Blastwater";
    /// Size of the drawing area in pixels, both > 0 (the game's portrait default).
    glm::ivec2 size{720, 1280};
    /// Opens the window at `FitPortraitWindow` of the display's usable area (without panels, and
    /// without the window's frame where the platform tells it) instead of `size` when that does
    /// not fit, so that the whole stage and HUD are on the screen.
    bool fitToDisplay = false;
    /// The user may resize the window.
    bool resizable = true;
    /// Never shown on the screen: for tests, benchmarks and screenshots. Drawing and reading
    /// pixels back work the same.
    bool hidden = false;
    /// Waits for the display's refresh on `SwapBuffers` (off for benchmarks).
    bool vsync = true;
    /// Samples per pixel for smooth edges, where the platform offers them (0 or 1: none); a window
    /// that cannot have them opens without.
    int multisamples = 4;
    /// Also multisample on a software rasteriser (Mesa's llvmpipe and the like), where it more than
    /// doubles the cost of every frame; by default such a window draws without.
    bool multisampleInSoftware = false;
};

/// The window size for a display whose usable area is `usable` pixels: `preferred` when it fits,
/// else the largest portrait 9:16 size that fits (at least 1x1).
inline glm::ivec2 FitPortraitWindow(glm::ivec2 usable, glm::ivec2 preferred) {
    if (preferred.x <= usable.x && preferred.y <= usable.y) {
        return preferred;
    }
    const int height = std::max(1, std::min(usable.y, usable.x * 16 / 9));
    return {std::max(1, height * 9 / 16), height};
}

/// The one interface the game loop sees of the platform: a drawing surface with an OpenGL 3.3
/// core (or OpenGL ES 3.0) context, its pointer and its lifetime events.
///
/// The context is current on the thread that made the window from creation to destruction.
/// Main thread only.
class Window {
public:
    virtual ~Window() = default;

    /// Handles every pending platform event: pointer, resize, close. Call once per frame.
    virtual void PollEvents() = 0;

    /// The primary pointer after the last `PollEvents`: held while the left mouse button is down
    /// or a finger touches the window; the position in pixels of the drawing area, origin top-left;
    /// `pressed` when a press came in that `PollEvents`, also one released again within it.
    virtual Engine::PointerState Pointer() const = 0;

    /// The drawing area in pixels (the framebuffer's size), after the last `PollEvents`.
    virtual glm::ivec2 DrawableSize() const = 0;

    /// The user asked to close the window (close button, Esc, quit signal).
    virtual bool QuitRequested() const = 0;

    /// Whether the window lost the keyboard focus (or, in a browser, the page was hidden) since the
    /// last call: true once per loss. A window that cannot tell always answers false.
    virtual bool TakeFocusLost() { return false; }

    /// Shows what was drawn since the last swap.
    virtual void SwapBuffers() = 0;
};

} // namespace Render
