#include "web/src/pointer_event_queue.hpp"

namespace Web {
namespace {

bool IsRelease(PointerEventQueue::Kind kind) {
    using Kind = PointerEventQueue::Kind;
    return kind == Kind::MouseUp || kind == Kind::FingerUp || kind == Kind::ReleaseAll;
}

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
    bool pressed = false;
    while (!_events.empty()) {
        const Event& event = _events.front();
        if (pressed && IsRelease(event.kind)) {
            return;
        }
        const bool heldBefore = tracker.State().held;
        Apply(event, tracker);
        pressed = pressed || (!heldBefore && tracker.State().held);
        _events.pop_front();
    }
}

} // namespace Web
