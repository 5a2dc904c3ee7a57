#include "render/detail/instance_layout.hpp"

#include <epoxy/gl.h>

namespace Render::detail {

void InstanceLayout::Point(unsigned int firstAttribute, std::size_t offset) {
    constexpr GLsizei stride = sizeof(MeshInstance);
    const auto at = [offset](std::size_t bytes) {
        return reinterpret_cast<const void*>(offset + bytes);
    };
    for (unsigned int column = 0; column < 4; ++column) {
        glVertexAttribPointer(firstAttribute + column, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
    }
    glVertexAttribPointer(firstAttribute + 4, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(MeshInstance, color)));
    for (unsigned int column = 0; column < 3; ++column) {
        glVertexAttribPointer(firstAttribute + 5 + column, 3, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, normal) + column * sizeof(glm::vec3)));
    }
}

} // namespace Render::detail
