#pragma once

#include <cstdint>

namespace Engine {

/// The scene's time source, advanced once per `Scene::Tick`.
///
/// Frame 0 is the state before the first tick; each tick advances the frame number by one before
/// anything of that frame runs. Times are in seconds.
class FrameClock {
public:
    /// Game-time delta of the current frame: the real delta times the time scale.
    float DeltaTime() const { return _deltaTime; }
    /// Real-time delta of the current frame (not affected by the time scale).
    float RealDeltaTime() const { return _realDeltaTime; }
    /// Game time since the first tick (sum of the scaled deltas).
    double Time() const { return _time; }
    /// Real time since the first tick.
    double RealTime() const { return _realTime; }
    /// Number of ticks so far: 0 before the first one.
    std::int64_t FrameCount() const { return _frameCount; }

    /// Factor from real to game time, >= 0 (0 freezes game time). Default 1.
    float TimeScale() const { return _timeScale; }
    /// @pre scale >= 0 and finite (checked). Takes effect from the next frame's delta.
    void SetTimeScale(float scale);

    /// Starts the next frame with `realDelta` seconds of real time (>= 0, checked).
    /// Called by `Scene::Tick`.
    void Advance(float realDelta);

private:
    float _deltaTime = 0.0f;
    float _realDeltaTime = 0.0f;
    double _time = 0.0;
    double _realTime = 0.0;
    float _timeScale = 1.0f;
    std::int64_t _frameCount = 0;
};

} // namespace Engine
