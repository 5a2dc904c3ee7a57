#pragma once

#include "engine/graphics/particle_effect.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace Render::detail {

/// One camera-facing particle quad.
struct Billboard {
    glm::vec3 center{0.0f}; ///< world position
    float size = 1.0f;      ///< edge length, world units
    glm::vec4 color{1.0f};  ///< RGBA; alpha fades the particle out
};

/// Appends the particles `effect` shows now, from its state alone (origin, time since start, play
/// count as the seed of the directions): a burst gives `count` particles flying out and falling,
/// shrinking and fading; a flash gives one glow that grows and fades. Appends nothing when the
/// effect is not playing. The same state gives the same particles.
void AppendBillboards(const Engine::ParticleEffect& effect, std::vector<Billboard>& out);

} // namespace Render::detail
