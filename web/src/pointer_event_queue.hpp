#pragma once

#include "render/pointer_tracker.hpp"

#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>

namespace Web {

/// The browser's mouse and touch events, kept until the next frame takes them.
///
/// The browser calls its event handlers whenever input arrives, between two animation frames; a
/// finger that touches and lifts within one frame would never be seen held. The frame takes the
/// events with `ApplyTo`, which hands them in order to the same `Render::PointerTracker` the
/// desktop's window uses, but stops before a release once a press went through in that call: the
/// release and whatever followed it wait for the next frame. So every press is held for at least
/// one frame, however short it was, and a quick tap counts.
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

    /// Applies the events of this frame to `tracker`, as described above. Call once per frame.
    void ApplyTo(Render::PointerTracker& tracker);

    /// Events still waiting.
    std::size_t Size() const { return _events.size(); }

private:
    std::deque<Event> _events;
};

} // namespace Web
