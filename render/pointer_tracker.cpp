/*
 * Folds mouse and touch events into one position and one press per frame; `MouseButton` and
 * `FingerDown` note whether the pointer was held before their change, so `NotePress` can tell a
 * new press.
 */
#include "render/pointer_tracker.hpp"

namespace Render {

void PointerTracker::NotePress(bool wasHeld) {
    // A second press in the same frame keeps the place of the first.
    if (!wasHeld && Held() && !_pressed) {
        _pressed = true;
        _pressPosition = _position;
    }
}

void PointerTracker::MouseButton(bool down, glm::vec2 pixel) {
    const bool wasHeld = Held();
    _mouseHeld = down;
    if (!_finger) {
        _position = pixel;
    }
    NotePress(wasHeld);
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
    const bool wasHeld = Held();
    _finger = finger;
    _position = normalized * windowSize;
    NotePress(wasHeld);
}

void PointerTracker::FingerMoved(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize) {
    // An empty `_finger` equals no number, so moves are ignored while no finger is followed.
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
    return {Held(), _pressed ? _pressPosition : _position, _pressed};
}

} // namespace Render
