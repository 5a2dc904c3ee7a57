#pragma once

#include "engine/core/input.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

namespace Render {

/// Turns the platform's mouse and touch events into the one primary pointer the engine knows.
///
/// The left mouse button holds the pointer at the mouse position. A finger holds it too: the first
/// finger that touches is followed until it lifts, and other fingers are ignored meanwhile. Finger
/// coordinates arrive normalised (0..1 of the window) and are scaled by the window size. Either
/// source alone releases only what it held, so a mouse release does not end a touch.
///
/// A press is remembered until the next `BeginFrame`, so a click or a tap that is released again
/// before the frame reads the pointer still counts (as `PointerState::pressed`, at the place it
/// went down). Plain data, no platform calls: the window feeds it.
class PointerTracker {
public:
    /// Starts the events of a new frame: forgets the press the previous frame has seen.
    void BeginFrame() { _pressed = false; }
    /// The left mouse button went down (`down`) or up at `pixel` (origin top-left).
    void MouseButton(bool down, glm::vec2 pixel);
    /// The mouse moved to `pixel`; the pointer follows while it is not held by a finger.
    void MouseMoved(glm::vec2 pixel);
    /// A finger touched, moved or lifted. @param normalized 0..1 on both axes, origin top-left.
    /// @param windowSize pixels, used to scale `normalized`.
    void FingerDown(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize);
    void FingerMoved(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize);
    void FingerUp(std::int64_t finger, glm::vec2 normalized, glm::vec2 windowSize);
    /// Releases everything (the window lost focus).
    void ReleaseAll();

    /// The pointer now, with `pressed` when a press began since `BeginFrame`.
    Engine::PointerState State() const;

private:
    bool Held() const { return _mouseHeld || _finger.has_value(); }
    void NotePress(bool wasHeld);

    glm::vec2 _position{0.0f};
    glm::vec2 _pressPosition{0.0f};
    bool _pressed = false;
    bool _mouseHeld = false;
    std::optional<std::int64_t> _finger;
};

} // namespace Render
