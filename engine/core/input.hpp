#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>

namespace Engine {

/// The primary pointer as sampled at the start of a frame.
///
/// Screen coordinates are pixels with the origin at the TOP-LEFT corner of the screen, x to the
/// right, y down; every part of the engine (camera rays, UI rectangles, taps) uses this.
struct PointerState {
    /// The primary button is down or a finger touches the screen.
    bool held = false;
    /// Pointer position in pixels, origin top-left. In the frame of a press: where it went down.
    glm::vec2 position{0.0f};
    /// A press began since the previous sample, also when it was released again before this one (a
    /// click or a tap shorter than a frame). A source may leave it unset for a press that is still
    /// held: `Input` then tells the press from the previous frame's state.
    bool pressed = false;
    bool operator==(const PointerState&) const = default;
};

/// Where the input of a frame comes from: the window's event loop, or a script.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// The pointer for frame `frame` (1 for the first tick). Called once per tick, on the main thread.
    virtual PointerState Sample(std::int64_t frame) = 0;
};

/// A source whose state code sets: directly (`Set`) or per frame from a script (`SetAt`).
/// The state of frame f is the one set for the largest scripted frame <= f, else the last `Set`;
/// its `pressed` flag is given once only (at its scripted frame, or at the first sample after `Set`).
/// Used by headless runs and tests.
class ScriptedInput final : public InputSource {
public:
    /// The state from now on (until a scripted frame applies).
    void Set(bool held, const glm::vec2& position) { _current = {held, position}; }
    void Set(const PointerState& state) { _current = state; }
    /// From frame `frame` on, the state is `state`.
    void SetAt(std::int64_t frame, const PointerState& state) { _script[frame] = state; }
    /// Pressed at `position` in frame `frame`, held for frames [frame, frame + holdFrames) and
    /// released after it. `holdFrames` 0 presses and releases within frame `frame` (a quick tap).
    /// @pre `holdFrames` >= 0 and `frame + holdFrames` does not overflow (checked; callers check
    /// the numbers they are given where they enter).
    void Tap(std::int64_t frame, const glm::vec2& position, std::int64_t holdFrames = 1);

    PointerState Sample(std::int64_t frame) override;

private:
    PointerState _current;
    std::map<std::int64_t, PointerState> _script;
};

/// The scene's input snapshot: sampled once at the start of each `Scene::Tick`, constant during
/// the frame. Every press since the previous frame counts: one that was already released when the
/// frame sampled the pointer is held for that frame, so a quick click or tap is never lost.
class Input {
public:
    /// The primary pointer is held this frame (button down or touching, or pressed since the last
    /// frame).
    bool PointerHeld() const { return _state.held; }
    /// It went down since the last frame.
    bool PointerPressed() const { return _state.pressed; }
    /// It went up this frame.
    bool PointerReleased() const { return !_state.held && _previous.held; }
    /// Pixels, origin top-left (see `PointerState`).
    const glm::vec2& PointerPosition() const { return _state.position; }
    const PointerState& State() const { return _state; }

    /// Replaces the source (nullptr: the pointer stays released). By default a `ScriptedInput`.
    void SetSource(std::shared_ptr<InputSource> source) { _source = std::move(source); }
    const std::shared_ptr<InputSource>& Source() const { return _source; }
    /// The default source, or nullptr when another source was set.
    ScriptedInput* Scripted() const { return dynamic_cast<ScriptedInput*>(_source.get()); }

    /// Takes the snapshot of frame `frame`. Called by `Scene::Tick`.
    void Sample(std::int64_t frame);

private:
    std::shared_ptr<InputSource> _source = std::make_shared<ScriptedInput>();
    PointerState _state;
    PointerState _previous;
};

} // namespace Engine
