#pragma once

#include "engine/graphics/particle_effect.hpp"

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace Render::detail {

/// How a billboard is drawn.
enum class BillboardShape {
    Glow = 0,       ///< a soft disc facing the camera that adds light (fire, sparks, flashes)
    Ring = 1,       ///< a thin ring facing the camera (a tap's marker)
    GroundRing = 2, ///< a thin ring lying flat, facing up (ripples, shock waves)
    Puff = 3,       ///< a soft disc facing the camera that covers what is behind it (smoke, spray)
    Flake = 4,      ///< a small square facing the camera, turned by `angle` (confetti)
};

/// One particle quad.
struct Billboard {
    glm::vec3 center{0.0f}; ///< world position
    float size = 1.0f;      ///< edge length, world units
    glm::vec4 color{1.0f};  ///< RGBA; alpha fades the particle out
    float shape = 0.0f;     ///< a `BillboardShape`, as the shader reads it
    float angle = 0.0f;     ///< turn of a flake, radians
    float width = 0.15f;    ///< thickness of a ring, as a share of its radius
    float spare = 0.0f;

    /// Whether the shape adds light (drawn after those that cover).
    bool Adds() const { return shape == static_cast<float>(BillboardShape::Glow); }
};

/// Appends the particles `effect` shows now, from its state alone (origin, time since start, play
/// count as the seed of the directions): a burst gives `count` particles flying out and falling,
/// shrinking and fading; a flash gives one glow that grows and fades. Appends nothing when the
/// effect is not playing. The same state gives the same particles.
void AppendBillboards(const Engine::ParticleEffect& effect, std::vector<Billboard>& out);

/// A number in [0, 1) that looks random but is the same for the same `seed` and `index`: particles
/// are drawn from their state alone, so each frame finds the same directions again.
float Scatter(std::uint32_t seed, std::uint32_t index);

} // namespace Render::detail
