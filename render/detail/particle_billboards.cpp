/*
 * Computes an effect's particle quads afresh from its current state, with nothing kept between
 * frames. The effect's identity and play count are hashed into a seed, the seed and a particle's
 * index into that particle's own state, and successive draws from it give direction, speed and
 * size. Position then follows in closed form from the elapsed time.
 */
#include "render/detail/particle_billboards.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>

namespace Render::detail {
namespace {

// A small integer hash (a variant of the "lowbias32" mixer): directions must look random but be
// the same for the same effect, play and particle on every frame.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Advances `state` and keeps its top 24 bits, which a float holds exactly, so the largest result
// is 16777215/16777216 and never rounds up to 1.
float Unit(std::uint32_t& state) {
    state = Mix(state + 0x9e3779b9U);
    return static_cast<float>(state >> 8) / static_cast<float>(1U << 24);
}

constexpr float gravity = 9.81f;

} // namespace

float Scatter(std::uint32_t seed, std::uint32_t index) {
    std::uint32_t state = Mix(seed ^ Mix(index * 0x165667b1U + 0x27d4eb2dU));
    return Unit(state);
}

void AppendBillboards(const Engine::ParticleEffect& effect, std::vector<Billboard>& out) {
    if (!effect.IsPlaying() || effect.size <= 0.0f) {
        return;
    }
    const float progress = std::clamp(effect.Progress(), 0.0f, 1.0f);
    const float time = effect.TimeSinceStart();
    const glm::vec4 base = effect.color.ToVec4();
    const float fade = 1.0f - progress;

    if (effect.kind == Engine::ParticleEffect::Kind::Flash) {
        Billboard flash;
        flash.center = effect.Origin();
        // Grows from one to four times the size while alpha falls with the square: halfway
        // through, 2.5 times the size at a quarter of the alpha.
        flash.size = effect.size * (1.0f + 3.0f * progress);
        flash.color = {base.r, base.g, base.b, base.a * fade * fade};
        out.push_back(flash);
        return;
    }
    const int count = std::max(effect.count, 0);
    std::uint32_t seed =
        Mix(static_cast<std::uint32_t>(effect.InstanceId()) * 0x27d4eb2dU ^ effect.PlayCount());
    for (int i = 0; i < count; ++i) {
        // Depends on the index alone, so changing the count leaves the other particles as they
        // were. The order of the `Unit` calls below decides which number each property gets.
        std::uint32_t state = Mix(seed + static_cast<std::uint32_t>(i) * 0x165667b1U);
        // Directions over the upper part of the sphere mostly: a blast throws debris up and out.
        const float z = -0.3f + 1.3f * Unit(state);
        const float angle = 6.2831853f * Unit(state);
        // Makes the direction unit length: a height `z` of 0.6 leaves a horizontal radius of 0.8.
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const glm::vec3 direction(ring * std::cos(angle), z, ring * std::sin(angle));
        const float speed = effect.speed * (0.5f + 0.5f * Unit(state));
        // The fall uses 0.3 of gravity: after 2 seconds a particle is about 5.9 units below its
        // straight path.
        const glm::vec3 position = effect.Origin() + direction * speed * time -
                                   glm::vec3(0.0f, 0.5f * gravity * 0.3f * time * time, 0.0f);
        Billboard particle;
        particle.center = position;
        particle.size = effect.size * (0.6f + 0.8f * Unit(state)) * (1.0f - 0.5f * progress);
        particle.color = {base.r, base.g, base.b, base.a * fade};
        out.push_back(particle);
    }
}

} // namespace Render::detail
