#include "engine/util/random.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t mixer = seed;
    _increment = (SplitMix64(mixer) << 1u) | 1u;
    _state = 0;
    NextUInt32();
    _state += SplitMix64(mixer);
    NextUInt32();
}

std::uint32_t Random::NextUInt32() {
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((32u - rotation) & 31u));
}

float Random::Value() {
    // 24 bits fit a float's mantissa exactly, and dividing by 2^24 - 1 (not 2^24) makes 1 reachable.
    const std::uint32_t bits = NextUInt32() >> 8u;
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float min, float max) {
    BW_ASSERT(std::isfinite(min) && std::isfinite(max), "Random::Range needs finite bounds");
    const float t = Value();
    if (t == 1.0f) {
        return max;
    }
    const float value = min + (max - min) * t;
    // Rounding of the product may step just outside the bounds; the contract is inclusive, not beyond.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

int Random::Range(int min, int maxExclusive) {
    BW_ASSERT(min < maxExclusive, "Random::Range(int, int) needs min < maxExclusive");
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Lemire's multiply-and-reject: unbiased without a division in the common case.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt32()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const auto threshold = static_cast<std::uint32_t>((0x1'0000'0000ULL - span) % span);
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt32()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32u));
}

glm::vec3 Random::UnitVector() {
    // Rejection from the cube keeps to +, * and sqrt, which are exactly rounded everywhere, so the
    // result does not depend on the platform's sin and cos.
    for (;;) {
        const glm::vec3 v(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        if (lengthSquared <= 1.0f && lengthSquared > 1e-6f) {
            return v / std::sqrt(lengthSquared);
        }
    }
}

namespace {

// The scene system that holds a scene's generator.
class SceneRandom final : public SceneSystem {
public:
    Random random;
};

} // namespace

Random& Random::Of(Scene& scene) {
    if (SceneRandom* source = scene.GetSystem<SceneRandom>()) {
        return source->random;
    }
    return scene.AddSystem<SceneRandom>().random;
}

Random& Random::Of(const Component& component) {
    Scene* scene = component.GetScene();
    BW_ASSERT(scene != nullptr, "Random::Of a component that is in no scene");
    return Of(*scene);
}

} // namespace Engine
