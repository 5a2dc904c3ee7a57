#pragma once

#include <cstddef>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace Render::detail {

/// One drawn object in an instanced draw: what the vertex shader reads per instance.
struct MeshInstance {
    glm::mat4 model{1.0f};  ///< object to world
    glm::vec4 color{1.0f};  ///< material colour (times a uniform stream colour)
    glm::mat3 normal{1.0f}; ///< inverse transpose of the model's upper 3x3, for non-uniform scales
};
static_assert(sizeof(MeshInstance) == 29 * sizeof(float), "instances are tightly packed floats");

/// How `MeshInstance` maps to vertex attributes (four columns, colour, three columns).
struct InstanceLayout {
    static constexpr unsigned int attributeCount = 8;
    /// Points the instance attributes, starting at `firstAttribute`, at the instance buffer bound to
    /// GL_ARRAY_BUFFER, from byte `offset` on. The vertex array must be bound.
    static void Point(unsigned int firstAttribute, std::size_t offset);
};

} // namespace Render::detail
