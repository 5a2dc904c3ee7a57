#include "engine/core/input.hpp"

#include "engine/core/assert.hpp"

#include <algorithm>
#include <limits>

namespace Engine {

void ScriptedInput::Tap(std::int64_t frame, const glm::vec2& position, std::int64_t holdFrames) {
    BW_ASSERT(
        holdFrames >= 0 &&
            frame < std::numeric_limits<std::int64_t>::max() - std::max<std::int64_t>(holdFrames, 1),
        "ScriptedInput::Tap needs a hold of 0 or more frames that ends before the largest frame number");
    SetAt(frame, {holdFrames > 0, position, true});
    SetAt(frame + (holdFrames > 0 ? holdFrames : 1), {false, position});
}

PointerState ScriptedInput::Sample(std::int64_t frame) {
    auto next = _script.upper_bound(frame);
    if (next == _script.begin()) {
        PointerState state = _current;
        _current.pressed = false;
        return state;
    }
    const auto& [scriptedFrame, scripted] = *std::prev(next);
    PointerState state = scripted;
    // The frames after a scripted press only go on holding it.
    state.pressed = scripted.pressed && scriptedFrame == frame;
    return state;
}

void Input::Sample(std::int64_t frame) {
    PointerState next = _source ? _source->Sample(frame) : PointerState{false, _state.position};
    next.pressed = next.pressed || (next.held && !_state.held);
    // A press released again before this sample is held for this one frame.
    next.held = next.held || next.pressed;
    _previous = _state;
    _state = next;
}

} // namespace Engine
