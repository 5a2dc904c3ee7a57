#pragma once

#include "render/pointer_tracker.hpp"

#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>

namespace Web {

/// The browser's mouse and touch events, kept until the next frame takes them.
///
/// The browser calls its event handlers whenever input arrives, between two animation frames. The
/// frame takes them with `ApplyTo`, which starts a new frame of the same `Render::PointerTracker`
/// the desktop's window uses and hands it the events in order, as the desktop's window does with
/// SDL's event queue. So a press that came and went since the last frame is that frame's
/// `pressed` (a quick tap counts) exactly as on the desktop.
///
/// Plain data, no browser calls: the window feeds it. Main thread only.
class PointerEventQueue {
public:
    enum class Kind { MouseDown, MouseUp, MouseMove, FingerDown, FingerMove, FingerUp, ReleaseAll };

    struct Event {
        Kind kind = Kind::MouseMove;
        /// The finger's identifier (finger events only).
        std::int64_t finger = 0;
        /// Mouse events: pixels of the drawing area, origin top-left. Finger events: 0..1 of it.
        glm::vec2 position{0.0f};
        /// Finger events: the drawing area's size in pixels when the event came.
        glm::vec2 drawableSize{0.0f};
    };

    void Push(const Event& event) { _events.push_back(event); }

    /// Begins a frame of `tracker` and applies every event since the last call. Call once per frame.
    void ApplyTo(Render::PointerTracker& tracker);

    /// Events still waiting.
    std::size_t Size() const { return _events.size(); }

private:
    std::deque<Event> _events;
};

} // namespace Web
