/*
 * Turns one draw description into GL calls. Attribute pointers are recorded in the bound vertex
 * array and refer to the bound array buffer, so both binds must precede `PointInstances`.
 */
#include "render/detail/instanced_draw.hpp"

#include "render/gl_graphics_device.hpp"

#include <epoxy/gl.h>

namespace Render::detail {

void Submit(const InstancedDraw& draw) {
    glFrontFace(draw.mirrored ? GL_CW : GL_CCW);
    glBindVertexArray(draw.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, draw.instanceBuffer);
    PointInstances(draw.layout, GlGraphicsDevice::firstInstanceAttribute, draw.firstInstance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(draw.indexCount), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(draw.instanceCount));
}

} // namespace Render::detail
