#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace Engine {

class Component;
class Scene;

/// A seedable, deterministic random number generator.
///
/// The generator (PCG32, seeded through SplitMix64) and every mapping from its bits to floats,
/// integers and vectors are written out here rather than taken from the standard library, whose
/// distributions differ between implementations: the same seed gives the same sequence on every
/// build and platform, which replays and tests depend on.
///
/// Not thread-safe: one instance per thread; a scene's generator (`Of`) on the main thread only.
/// Every draw costs a few integer operations; `UnitVector` a few draws on average.
class Random {
public:
    /// The seed of a default-constructed generator and of a scene's until it is reseeded.
    static constexpr std::uint64_t defaultSeed = 0x0B1A57'0A7E5ULL;

    /// A generator started from `seed`; equal seeds give equal sequences.
    explicit Random(std::uint64_t seed = defaultSeed) { Seed(seed); }

    /// Restarts the sequence from `seed`.
    void Seed(std::uint64_t seed);

    /// The next 32 random bits, uniform.
    std::uint32_t NextUInt32();

    /// A uniform float in [0, 1], both ends included (24 bits of resolution).
    float Value();

    /// A uniform float between `min` and `max`, both ends included. `min` may exceed `max`: the
    /// result then lies in [max, min]. Equal bounds give that value.
    /// @pre both bounds finite (checked).
    float Range(float min, float max);

    /// A uniform integer in [min, maxExclusive): `Range(0, 3)` gives 0, 1 or 2 with equal odds.
    /// Unbiased (rejection sampling), for any span up to the whole int range.
    /// @pre min < maxExclusive (checked).
    int Range(int min, int maxExclusive);

    /// A uniform random direction: a vector of length 1 (within float rounding).
    glm::vec3 UnitVector();

    /// The scene's generator, which the game's code draws from and a game session seeds from --seed.
    /// Held by a system of the scene, so every scene has its own sequence. Main thread only.
    static Random& Of(Scene& scene);
    /// The generator of the scene `component` lives in. @pre it lives in a scene (checked).
    static Random& Of(const Component& component);

private:
    std::uint64_t _state = 0;
    std::uint64_t _increment = 0;
};

} // namespace Engine
