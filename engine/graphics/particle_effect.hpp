#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

#include <cstdint>
#include <glm/vec3.hpp>

namespace Engine {

/// A burst of billboard particles that a renderer draws; here it is data and a clock.
///
/// The authored values say what the effect looks like; `Play()` starts it at the object's current
/// world position, and the effect then advances on game time in the frame's update until
/// `duration` has passed. Playing again restarts it from the beginning at the position the object
/// has then, so one effect can be moved and replayed (an explosion pool does this).
///
/// A renderer reads `IsPlaying()`, `TimeSinceStart()`, `Origin()` and `PlayCount()` (which changes
/// with every play, a seed for the particles' directions) each frame.
class ParticleEffect : public Component {
public:
    /// How the particles move. Stored in authored files by number.
    enum class Kind {
        Burst = 0, ///< particles fly out from the origin in random directions and fade
        Flash = 1, ///< one glow at the origin that grows and fades
    };

    Kind kind = Kind::Burst;
    /// Colour of the particles at their start (they fade to transparent).
    Color color = Color::White();
    /// Size of one particle, world units, > 0.
    float size = 0.3f;
    /// Number of particles, 0 to `maxCount` (files are held to it: each one is drawn every frame).
    int count = 24;
    static constexpr int maxCount = 10'000;
    /// Seconds of game time from `Play()` to the end, > 0.
    float duration = 1.0f;
    /// Speed at which burst particles leave the origin, world units per second.
    float speed = 4.0f;

    /// Starts (or restarts) the effect at the object's current world position.
    void Play();
    /// Ends the effect at once.
    void Stop();

    /// True from `Play()` until `duration` seconds of game time have passed or `Stop()`.
    bool IsPlaying() const { return _playing; }
    /// Game seconds since the last `Play()`, at most `duration`; 0 before the first play.
    float TimeSinceStart() const { return _time; }
    /// `TimeSinceStart()` / `duration`, in 0..1 (1 when `duration` is not positive).
    float Progress() const;
    /// World position of the object at the last `Play()`.
    const glm::vec3& Origin() const { return _origin; }
    /// Number of `Play()` calls so far.
    std::uint32_t PlayCount() const { return _playCount; }

    /// Moves the effect on by `deltaTime` seconds of game time (>= 0). The frame's update calls it,
    /// except in the frame of a `Play()`, so a renderer sees a fresh effect at time 0.
    void Advance(float deltaTime);

protected:
    void OnTick() override;

private:
    glm::vec3 _origin{0.0f};
    float _time = 0.0f;
    std::int64_t _playFrame = -1;
    std::uint32_t _playCount = 0;
    bool _playing = false;
};

} // namespace Engine
