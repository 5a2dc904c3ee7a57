#include "render/sdl_window.hpp"

#include <SDL.h>
#include <cstring>
#include <epoxy/gl.h>
#include <string>
#include <utility>

namespace Render {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw WindowError(what + ": " + SDL_GetError());
}

// Whether the current context draws on the CPU: there every sample costs as much as a pixel.
bool RendersInSoftware() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) {
        return false;
    }
    const std::string name(renderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"}) {
        if (name.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Starts SDL's video, refusing a window no one could see.
void StartVideo(const WindowSettings& settings) {
    if (settings.size.x <= 0 || settings.size.y <= 0) {
        throw WindowError("window size must be positive, got " + std::to_string(settings.size.x) + "x" +
                          std::to_string(settings.size.y));
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail("cannot open a window (no display?)");
    }
    // Without a display SDL falls back to drivers that draw off the screen. That serves hidden
    // windows (screenshots, tests); a window meant for a person would run unseen and never close.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!settings.hidden && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("no display to show a window on (only SDL's \"" + std::string(driver) +
                          "\" video driver is available)");
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

// Opens the window with its context: multisampled first; where the platform has no such surface,
// or draws on the CPU (where every sample costs what a pixel does), the same window without.
// Stops the video and throws when neither can be made.
void OpenWithContext(const WindowSettings& settings, glm::ivec2 size, SDL_Window*& window,
                     SDL_GLContext& context) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.resizable) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    bool contextFailed = false;
    for (const int samples : {settings.multisamples > 1 ? settings.multisamples : 0, 0}) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        // The window opens centred on the first display.
        window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  size.x, size.y, flags);
        if (window != nullptr) {
            context = SDL_GL_CreateContext(window);
            contextFailed = context == nullptr;
            if (context != nullptr &&
                (samples == 0 || settings.multisampleInSoftware || !RendersInSoftware())) {
                return;
            }
            if (context != nullptr) {
                SDL_GL_DeleteContext(context);
                context = nullptr;
            }
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (samples == 0) {
            break;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Fail(contextFailed ? "cannot make an OpenGL 3.3 core context" : "cannot open a window");
}

// The frame (title bar, borders) is known once the window is shown; the drawing area shrinks to
// leave room for it, so the whole window stays on the screen.
void FitInsideFrame(SDL_Window* window, const SDL_Rect& usable, glm::ivec2 size) {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
        (top <= 0 && left <= 0 && bottom <= 0 && right <= 0)) {
        return;
    }
    const glm::ivec2 room(usable.w - left - right, usable.h - top - bottom);
    const glm::ivec2 inner = FitPortraitWindow(room, size);
    if (inner != size) {
        SDL_SetWindowSize(window, inner.x, inner.y);
        SDL_SetWindowPosition(window, usable.x + left + (room.x - inner.x) / 2,
                              usable.y + top + (room.y - inner.y) / 2);
    }
}

} // namespace

SdlWindow::SdlWindow(const WindowSettings& settings) {
    StartVideo(settings);
    glm::ivec2 size = settings.size;
    SDL_Rect usable{};
    const bool fit =
        settings.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
    if (fit) {
        size = FitPortraitWindow({usable.w, usable.h}, size);
    }
    OpenWithContext(settings, size, _window, _context);
    if (fit) {
        FitInsideFrame(_window, usable, size);
    }
    SDL_GL_MakeCurrent(_window, _context);
    SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
    if (epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(_context);
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw WindowError("the OpenGL context is older than 3.3");
    }
    RefreshSize();
}

SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::RefreshSize() {
    SDL_GetWindowSize(_window, &_windowSize.x, &_windowSize.y);
    SDL_GL_GetDrawableSize(_window, &_drawableSize.x, &_drawableSize.y);
}

void SdlWindow::PollEvents() {
    // Mouse coordinates arrive in window units; the engine works in drawable pixels, which differ
    // on high-density screens.
    const auto toPixels = [this](int x, int y) {
        const glm::vec2 scale = _windowSize.x > 0 && _windowSize.y > 0
                                    ? glm::vec2(_drawableSize) / glm::vec2(_windowSize)
                                    : glm::vec2(1.0f);
        return glm::vec2(static_cast<float>(x), static_cast<float>(y)) * scale;
    };
    _pointer.BeginFrame();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        const glm::vec2 drawable(_drawableSize);
        switch (event.type) {
        case SDL_QUIT:
            _quitRequested = true;
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                _quitRequested = true;
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                _quitRequested = true;
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                       event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                _pointer.ReleaseAll();
                _focusLost = true;
            }
            RefreshSize();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as synthetic mouse events; the finger events handle them.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                _pointer.MouseButton(event.type == SDL_MOUSEBUTTONDOWN,
                                     toPixels(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                _pointer.MouseMoved(toPixels(event.motion.x, event.motion.y));
            }
            break;
        case SDL_FINGERDOWN:
            _pointer.FingerDown(event.tfinger.fingerId, {event.tfinger.x, event.tfinger.y}, drawable);
            break;
        case SDL_FINGERMOTION:
            _pointer.FingerMoved(event.tfinger.fingerId, {event.tfinger.x, event.tfinger.y}, drawable);
            break;
        case SDL_FINGERUP:
            _pointer.FingerUp(event.tfinger.fingerId, {event.tfinger.x, event.tfinger.y}, drawable);
            break;
        default:
            break;
        }
    }
}

bool SdlWindow::TakeFocusLost() {
    return std::exchange(_focusLost, false);
}

void SdlWindow::SwapBuffers() {
    SDL_GL_SwapWindow(_window);
}

bool SdlWindow::DisplayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

} // namespace Render
