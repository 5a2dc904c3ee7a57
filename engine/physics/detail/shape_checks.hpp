#pragma once

#include <cmath>
#include <glm/vec3.hpp>

namespace Engine::detail {

inline bool IsPositiveFinite(float value) {
    return std::isfinite(value) && value > 0.0f;
}

inline bool IsPositiveFinite(const glm::vec3& value) {
    return IsPositiveFinite(value.x) && IsPositiveFinite(value.y) && IsPositiveFinite(value.z);
}

// Bullet shapes need a size above zero; a zero world scale would make one degenerate.
constexpr float minimumShapeExtent = 1.0e-4f;

inline float AtLeastMinimum(float value) {
    return value < minimumShapeExtent ? minimumShapeExtent : value;
}

} // namespace Engine::detail
