#pragma once

#include "render/pointer_tracker.hpp"
#include "render/window.hpp"

#include <memory>

struct SDL_Window;

namespace Render {

/// A `Window` made with SDL2: an OpenGL 3.3 core context (functions through libepoxy), the left
/// mouse button and SDL's finger events as the pointer, resizes, and the close request (the close
/// button or Esc).
///
/// Only one SDL window at a time is supported; SDL's video subsystem is started by the first
/// window and stopped with the last.
class SdlWindow final : public Window {
public:
    /// Opens the window and makes its context current. Without a display, SDL's off-screen video
    /// driver still gives hidden windows (drawing and reading back work), but a shown window is
    /// refused, since nobody could see or close it.
    /// @throws WindowError with SDL's reason when there is no display (for a shown window) or no
    /// OpenGL 3.3 core context (callers that can run without a window catch it and say so).
    explicit SdlWindow(const WindowSettings& settings);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void PollEvents() override;
    Engine::PointerState Pointer() const override { return _pointer.State(); }
    glm::ivec2 DrawableSize() const override { return _drawableSize; }
    bool QuitRequested() const override { return _quitRequested; }
    /// Focus lost or the window minimised.
    bool TakeFocusLost() override;
    void SwapBuffers() override;

    /// Whether SDL's video subsystem starts here, so that at least a hidden window can be opened.
    /// Cheap; opens and closes the video subsystem once.
    static bool DisplayAvailable();

private:
    void RefreshSize();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    PointerTracker _pointer;
    glm::ivec2 _windowSize{0};
    glm::ivec2 _drawableSize{0};
    bool _quitRequested = false;
    bool _focusLost = false;
};

} // namespace Render
