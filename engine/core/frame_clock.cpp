/*
 * Keeps real and scaled time side by side, both advanced from one real delta per frame.
 */
#include "engine/core/frame_clock.hpp"

#include "engine/core/assert.hpp"

#include <cmath>

namespace Engine {

void FrameClock::SetTimeScale(float scale) {
    BW_ASSERT(std::isfinite(scale) && scale >= 0.0f, "the time scale must be finite and not negative");
    _timeScale = scale;
}

void FrameClock::Advance(float realDelta) {
    BW_ASSERT(std::isfinite(realDelta) && realDelta >= 0.0f,
              "a frame's real delta must be finite and not negative");
    ++_frameCount;
    _realDeltaTime = realDelta;
    // At scale 0.5, a real delta of 0.5 adds 0.25 to game time; at 0, frames still count.
    _deltaTime = realDelta * _timeScale;
    _realTime += realDelta;
    _time += _deltaTime;
}

} // namespace Engine
