#include "engine/core/input.hpp"

namespace Engine {

void ScriptedInput::Tap(std::int64_t frame, const glm::vec2& position, std::int64_t holdFrames) {
    SetAt(frame, {true, position});
    SetAt(frame + (holdFrames > 0 ? holdFrames : 1), {false, position});
}

PointerState ScriptedInput::Sample(std::int64_t frame) {
    auto next = _script.upper_bound(frame);
    if (next == _script.begin()) {
        return _current;
    }
    return std::prev(next)->second;
}

void Input::Sample(std::int64_t frame) {
    _previous = _state;
    _state = _source ? _source->Sample(frame) : PointerState{false, _state.position};
}

} // namespace Engine
