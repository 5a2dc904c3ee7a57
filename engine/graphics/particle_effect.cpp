/*
 * Runs an effect as a clock: `Play` resets it, `OnTick` feeds it the scene's frame time through
 * `Advance`, and `Advance` ends it once the duration is reached. No particles are simulated here.
 */
#include "engine/graphics/particle_effect.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"

#include <algorithm>

namespace Engine {

static const EnumRegistration<ParticleEffect::Kind>
    particleKindNames("ParticleEffect.Kind",
                      {{"Burst", ParticleEffect::Kind::Burst}, {"Flash", ParticleEffect::Kind::Flash}});

BW_DESCRIBE(ParticleEffect, Component) {
    d.Field("kind", &ParticleEffect::kind)
        .Field("color", &ParticleEffect::color)
        .Field("size", &ParticleEffect::size)
        .Field("count", &ParticleEffect::count, InRange{0, ParticleEffect::maxCount})
        .Field("duration", &ParticleEffect::duration)
        .Field("speed", &ParticleEffect::speed)
        .ReadOnly("isPlaying", &ParticleEffect::IsPlaying)
        .ReadOnly("timeSinceStart", &ParticleEffect::TimeSinceStart);
}

void ParticleEffect::Play() {
    _origin = GetTransform().Position();
    _time = 0.0f;
    _playing = true;
    ++_playCount;
    if (const Scene* scene = GetScene()) {
        // Remembering the frame lets `OnTick` skip it: played in frame 7, the effect first
        // advances in frame 8.
        _playFrame = scene->Clock().FrameCount();
    }
}

void ParticleEffect::Stop() {
    // Time and origin stay as they were, so `Progress` keeps its last value until the next `Play`.
    _playing = false;
}

float ParticleEffect::Progress() const {
    return duration > 0.0f ? std::clamp(_time / duration, 0.0f, 1.0f) : 1.0f;
}

void ParticleEffect::Advance(float deltaTime) {
    // Written as a negated comparison so that a NaN step is turned away along with zero and
    // negative ones.
    if (!_playing || !(deltaTime > 0.0f)) {
        return;
    }
    _time += deltaTime;
    if (!(_time < duration)) {
        // Drops the overshoot: at 0.9 of 1.0 seconds, a step of 0.25 ends at 1.0, not 1.15. A
        // negative duration ends at 0.
        _time = std::max(duration, 0.0f);
        _playing = false;
    }
}

void ParticleEffect::OnTick() {
    const Scene* scene = GetScene();
    if (scene && scene->Clock().FrameCount() != _playFrame) {
        Advance(scene->Clock().DeltaTime());
    }
}

} // namespace Engine
