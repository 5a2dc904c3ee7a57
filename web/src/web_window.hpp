#pragma once

#include "render/pointer_tracker.hpp"
#include "render/window.hpp"
#include "web/src/pointer_event_queue.hpp"

#include <string>

namespace Web {

/// The browser's `Render::Window`: a canvas of the page with a WebGL 2 context (OpenGL ES 3.0, which
/// the renderer's shaders are turned into), the canvas's touch and mouse events as the pointer, and
/// the canvas's size as the page lays it out.
///
/// - The drawing area follows the canvas's size on the page times the screen's pixel ratio (at most
///   `maxPixelRatio`, so a phone with a very dense screen does not draw nine pixels for each one it
///   shows); `PollEvents` picks up resizes and rotations.
/// - Touch: the first finger on the canvas is the pointer until it lifts (other fingers are ignored
///   meanwhile), as on the desktop; the page neither scrolls nor zooms under it. The left mouse
///   button holds the pointer too. Events wait in a `PointerEventQueue` for the next frame, so a
///   quick tap counts.
/// - The page losing the focus or its tab being hidden counts as the window losing the focus (the
///   game pauses).
/// - The browser shows the frame when the animation-frame callback returns, so `SwapBuffers` has
///   nothing to do, and a page is never asked to close.
///
/// One at a time. Main thread only.
class WebWindow final : public Render::Window {
public:
    /// Drawing pixels per page pixel, at most.
    static constexpr double maxPixelRatio = 2.0;

    /// Makes the WebGL 2 context on the canvas that `canvasSelector` names and makes it current.
    /// @throws Render::WindowError when the browser gives no WebGL 2 context.
    explicit WebWindow(std::string canvasSelector = "#canvas");
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    void PollEvents() override;
    Engine::PointerState Pointer() const override { return _pointer.State(); }
    glm::ivec2 DrawableSize() const override { return _drawableSize; }
    bool QuitRequested() const override { return false; }
    /// The page lost the focus or its tab was hidden.
    bool TakeFocusLost() override;
    void SwapBuffers() override {}

    /// Called by the event handlers (they are free functions of the browser's callback shape).
    void Queue(const PointerEventQueue::Event& event) { _events.Push(event); }
    void FocusLost() { _focusLost = true; }
    /// The canvas's size on the page (CSS pixels) and in drawing pixels, as last measured.
    glm::dvec2 PageSize() const { return _pageSize; }

private:
    void RefreshSize();

    std::string _canvas;
    int _context = 0;
    Render::PointerTracker _pointer;
    PointerEventQueue _events;
    glm::dvec2 _pageSize{1.0};
    glm::ivec2 _drawableSize{1};
    bool _focusLost = false;
};

} // namespace Web
