/*
 * Draws particle quads with instancing: a static buffer of six corners advances per vertex, a
 * streamed buffer of billboards per instance. Make has to run before Draw, because it creates the
 * program and the vertex array that ties both buffers to the attributes. Draw then sorts the
 * billboards into two groups, uploads them all at once and moves the instance attributes to the
 * start of each group before drawing it.
 */
#include "render/detail/billboard_pass.hpp"

#include "render/detail/shaders.hpp"

#include <algorithm>
#include <cstddef>
#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>

namespace Render::detail {
namespace {

// Points the per-quad attributes at the billboards from `first` on.
void PointBillboards(std::size_t first) {
    // Shifting the offsets picks the first instance: with `first` = 3, instance 0 reads from byte
    // 3 * sizeof(Billboard). Each pointer call captures the buffer bound to GL_ARRAY_BUFFER and
    // stores it in the bound vertex array, so callers must have `_instances` and `_array` bound.
    const std::size_t base = first * sizeof(Billboard);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<const void*>(base + offsetof(Billboard, center)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<const void*>(base + offsetof(Billboard, color)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard),
                          reinterpret_cast<const void*>(base + offsetof(Billboard, shape)));
}

} // namespace

void BillboardPass::Make() {
    _program = GlProgram("particle", particleVertexShader, particleFragmentShader);
    _viewProjection = _program.Uniform("uViewProjection");
    _cameraRight = _program.Uniform("uCameraRight");
    _cameraUp = _program.Uniform("uCameraUp");
    _desaturate = _program.Uniform("uDesaturate");

    // Two counter-clockwise triangles that share the diagonal from (-1, -1) to (1, 1).
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &_array);
    glBindVertexArray(_array);
    glGenBuffers(1, &_corners);
    glBindBuffer(GL_ARRAY_BUFFER, _corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &_instances);
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    for (GLuint attribute = 1; attribute <= 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
        // A divisor of 1 gives all six corners of a quad the same billboard; attribute 0 keeps the
        // default of 0 and steps per vertex.
        glVertexAttribDivisor(attribute, 1);
    }
    PointBillboards(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void BillboardPass::Destroy() noexcept {
    _program.Destroy();
    glDeleteVertexArrays(1, &_array);
    glDeleteBuffers(1, &_corners);
    glDeleteBuffers(1, &_instances);
    // GL ignores the name 0 when deleting, so a repeated call cannot delete names that have since
    // been reused.
    _array = _corners = _instances = 0;
}

int BillboardPass::Draw(std::vector<Billboard>& billboards, const glm::mat4& viewProjection,
                        const glm::mat4& view, float desaturate) {
    if (billboards.empty()) {
        return 0;
    }
    // Stable, because source-alpha blending depends on the draw order: covering A, adding B,
    // covering C become A, C, B.
    const auto firstAdding = std::stable_partition(billboards.begin(), billboards.end(),
                                                   [](const Billboard& b) { return !b.Adds(); });
    const auto covering = static_cast<GLsizei>(firstAdding - billboards.begin());
    const auto adding = static_cast<GLsizei>(billboards.end() - firstAdding);
    // The camera's right and up in world space are the first two rows of the view rotation.
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    _program.Use();
    glUniformMatrix4fv(_viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(_cameraRight, 1, glm::value_ptr(right));
    glUniform3fv(_cameraUp, 1, glm::value_ptr(up));
    glUniform1f(_desaturate, desaturate);
    glBindVertexArray(_array);
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(billboards.size() * sizeof(Billboard)),
                 billboards.data(), GL_STREAM_DRAW);
    int drawCalls = 0;
    if (covering > 0) {
        // An earlier Draw may have left the pointers at its adding group, so they are set back to
        // the start.
        PointBillboards(0);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, covering);
        ++drawCalls;
    }
    if (adding > 0) {
        PointBillboards(static_cast<std::size_t>(covering));
        // Glows add light: overlapping particles brighten instead of hiding each other.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, adding);
        ++drawCalls;
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return drawCalls;
}

} // namespace Render::detail
