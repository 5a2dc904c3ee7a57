/*
 * Describes an instance buffer to the bound vertex array, one attribute per matrix column, because
 * a vertex attribute holds at most four components.
 */
#include "render/detail/instance_layout.hpp"

#include <epoxy/gl.h>

namespace Render::detail {

void PointInstances(InstanceLayout layout, unsigned int firstAttribute, std::size_t firstInstance) {
    const auto stride = static_cast<GLsizei>(Stride(layout));
    // The first instance is folded into the offsets, so the draw call itself can count from 0:
    // instance 3 of the 116-byte `Mesh` layout starts at byte 348.
    const std::size_t base = firstInstance * Stride(layout);
    const auto at = [base](std::size_t bytes) {
        return reinterpret_cast<const void*>(base + bytes);
    };
    // Both layouts begin with the model matrix.
    for (unsigned int column = 0; column < 4; ++column) {
        glVertexAttribPointer(firstAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
    }
    if (layout == InstanceLayout::ModelOnly) {
        return;
    }
    glVertexAttribPointer(firstAttribute + 4, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, color)));
    for (unsigned int column = 0; column < 3; ++column) {
        // Columns are 12 bytes apart, at 80, 92 and 104 within an instance.
        glVertexAttribPointer(firstAttribute + 5 + column, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, normal) + column * sizeof(glm::vec3)));
    }
}

} // namespace Render::detail
