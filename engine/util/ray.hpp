#pragma once

#include <glm/vec3.hpp>

namespace Engine {

/// A half-line in world space.
struct Ray {
    /// Where the ray starts, world units.
    glm::vec3 origin{0.0f};
    /// Its direction, unit length when made by the engine.
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    /// The point `distance` world units along the ray (for a unit direction).
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

} // namespace Engine
