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
    /// Pointer position in pixels, origin top-left.
    glm::vec2 position{0.0f};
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
/// The state of frame f is the one set for the largest scripted frame <= f, else the last `Set`.
/// Used by headless runs and tests.
class ScriptedInput final : public InputSource {
public:
    /// The state from now on (until a scripted frame applies).
    void Set(bool held, const glm::vec2& position) { _current = {held, position}; }
    /// From frame `frame` on, the state is `state`.
    void SetAt(std::int64_t frame, const PointerState& state) { _script[frame] = state; }
    /// Held at `position` for frames [frame, frame + holdFrames), released after it.
    void Tap(std::int64_t frame, const glm::vec2& position, std::int64_t holdFrames = 1);

    PointerState Sample(std::int64_t frame) override;

private:
    PointerState _current;
    std::map<std::int64_t, PointerState> _script;
};

/// The scene's input snapshot: sampled once at the start of each `Scene::Tick`, constant during
/// the frame.
class Input {
public:
    /// The primary pointer is held (button down or touching).
    bool PointerHeld() const { return _state.held; }
    /// It went down this frame (held now, not in the previous frame).
    bool PointerPressed() const { return _state.held && !_previous.held; }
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
