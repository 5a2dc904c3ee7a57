#include "render/pointer_tracker.hpp"

namespace Render {

void PointerTracker::MouseButton(bool down, glm::vec2 pixel) {
    _mouseHeld = down;
    if (!_finger) {
        _position = pixel;
    }
}

void PointerTracker::MouseMoved(glm::vec2 pixel) {
    if (!_finger) {
        _position = pixel;
    }
}

void PointerTracker::FingerDown(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize) {
    if (_finger) {
        return;
    }
    _finger = finger;
    _position = normalized * windowSize;
}

void PointerTracker::FingerMoved(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize) {
    if (_finger == finger) {
        _position = normalized * windowSize;
    }
}

void PointerTracker::FingerUp(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize) {
    if (_finger == finger) {
        _position = normalized * windowSize;
        _finger.reset();
    }
}

void PointerTracker::ReleaseAll() {
    _mouseHeld = false;
    _finger.reset();
}

Engine::PointerState PointerTracker::State() const {
    return {_mouseHeld || _finger.has_value(), _position};
}

} // namespace Render
