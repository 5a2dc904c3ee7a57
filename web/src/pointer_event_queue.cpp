/*
 * Replays the queued browser events into a pointer tracker, once per frame and in order of
 * arrival. Mouse positions go through as pixels, while finger events also carry the drawing area's
 * size so that the tracker can scale them.
 */
#include "web/src/pointer_event_queue.hpp"

namespace Web {
namespace {

void Apply(const PointerEventQueue::Event& event, Render::PointerTracker& tracker) {
    using Kind = PointerEventQueue::Kind;
    switch (event.kind) {
    case Kind::MouseDown:
    case Kind::MouseUp:
        tracker.MouseButton(event.kind == Kind::MouseDown, event.position);
        break;
    case Kind::MouseMove:
        tracker.MouseMoved(event.position);
        break;
    case Kind::FingerDown:
        tracker.FingerDown(event.finger, event.position, event.drawableSize);
        break;
    case Kind::FingerMove:
        tracker.FingerMoved(event.finger, event.position, event.drawableSize);
        break;
    case Kind::FingerUp:
        tracker.FingerUp(event.finger, event.position, event.drawableSize);
        break;
    case Kind::ReleaseAll:
        tracker.ReleaseAll();
        break;
    }
}

} // namespace

void PointerEventQueue::ApplyTo(Render::PointerTracker& tracker) {
    // This must come before the events: it ends the previous frame's press, and run after them it
    // would wipe out a press that has just arrived.
    tracker.BeginFrame();
    for (const Event& event : _events) {
        Apply(event, tracker);
    }
    // Emptied so that the next frame does not replay the same events.
    _events.clear();
}

} // namespace Web
