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

/// What an instance buffer holds per instance, and so which attributes a draw points at it.
enum class InstanceLayout {
    /// A `MeshInstance`: four model columns, the colour, three normal-matrix columns.
    Mesh,
    /// A bare model matrix (`glm::mat4`): its four columns; for depth-only passes.
    ModelOnly,
};

/// Attributes a layout takes, from `GlGraphicsDevice::firstInstanceAttribute` on.
constexpr unsigned int AttributeCount(InstanceLayout layout) {
    return layout == InstanceLayout::Mesh ? 8 : 4;
}

/// Bytes of one instance.
constexpr std::size_t Stride(InstanceLayout layout) {
    return layout == InstanceLayout::Mesh ? sizeof(MeshInstance) : sizeof(glm::mat4);
}

/// Points the attributes of `layout`, starting at `firstAttribute`, at the instance buffer bound to
/// GL_ARRAY_BUFFER, from instance `firstInstance` on. The vertex array must be bound.
void PointInstances(InstanceLayout layout, unsigned int firstAttribute, std::size_t firstInstance);

} // namespace Render::detail
