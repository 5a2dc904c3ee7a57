/*
 * Keeps a depth texture of the scene as seen along the light, redrawing only the rectangles that
 * need it. A call to `Update` readies the texture, aims an orthographic view at the given box,
 * turns each caster's sphere into a texel rectangle and asks the redraw tracker which areas to
 * draw again. Casters touching those areas are grouped into instanced runs, then drawn under a
 * scissor. The steps share the matrix, texel size, run list and upload list held in the object, so
 * their order matters.
 */
#include "render/detail/shadow_map.hpp"

#include "engine/core/log.hpp"
#include "render/detail/instanced_draw.hpp"
#include "render/detail/shaders.hpp"
#include "render/gl_graphics_device.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

namespace Render::detail {
namespace {

// Texels added round each caster's rectangle, so rounding never leaves one of its texels out.
constexpr int rectPad = 2;
// How far beyond the region towards the sun casters still count, world units.
constexpr float sunward = 60.0f;
// The box round the casters grows to whole steps of this (see `BoxAround`).
constexpr float regionStep = 2.0f;

// Compares bits, with no tolerance: the smallest change in the matrix counts as a move.
bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(glm::value_ptr(a), glm::value_ptr(b), sizeof(glm::mat4)) == 0;
}

// A negative determinant reverses triangle winding, which would make culling drop the wrong faces.
// Scale (-1, 1, 1) gives -1 and is mirrored; (-1, -1, 1) gives +1 and is not.
bool Mirrored(const glm::mat4& model) {
    return glm::determinant(glm::mat3(model)) < 0.0f;
}

} // namespace

// Rounding outwards lets casters shift a little without changing the box, and a steady box keeps
// the light matrix steady. An x range of -3.1 to 5.2 becomes -4 to 6. With no casters the result
// is inverted, low above high.
void ShadowMap::BoxAround(const std::vector<ShadowCaster>& casters, glm::vec3& low, glm::vec3& high) {
    low = glm::vec3(std::numeric_limits<float>::max());
    high = glm::vec3(std::numeric_limits<float>::lowest());
    for (const ShadowCaster& caster : casters) {
        low = glm::min(low, caster.center - glm::vec3(caster.radius));
        high = glm::max(high, caster.center + glm::vec3(caster.radius));
    }
    low = glm::floor(low / regionStep) * regionStep;
    high = glm::ceil(high / regionStep) * regionStep;
}

bool ShadowMap::Prepare(int size) {
    if (_framebuffer != 0 && _size == size) {
        return true;
    }
    // GL names are made once; a later change of size only gives the same texture new storage.
    if (_framebuffer == 0) {
        _program = GlProgram("shadow", shadowVertexShader, shadowFragmentShader);
        _lightViewProjectionAt = _program.Uniform("uLightViewProjection");
        glGenFramebuffers(1, &_framebuffer);
        glGenTextures(1, &_texture);
        glGenBuffers(1, &_instances);
    }
    if (!MakeTarget(size)) {
        Engine::Log::Error("shadow map framebuffer is incomplete; drawing without shadows");
        // Zeroes the names again, so the next call starts from scratch instead of taking the early
        // return.
        Destroy();
        return false;
    }
    _size = size;
    // New storage holds no usable depth, even if the light matrix stays the same.
    _valid = false;
    return true;
}

bool ShadowMap::MakeTarget(int size) {
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed for the shader's `sampler2DShadow`: a lookup returns the comparison's result instead
    // of the depth, and linear filtering blends neighbouring results.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so colour writes and reads are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// `lightDirection` runs from the sun into the scene, opposite to the shader's `uLightDirection`,
// and must not be zero. Returns whether the matrix changed. `_size` has to be current, as the
// texel size is derived from it.
bool ShadowMap::Aim(const glm::vec3& lightDirection, const glm::vec3& low, const glm::vec3& high) {
    // The light's view holds the region's box; its depth reaches `sunward` beyond it towards the sun.
    const glm::vec3 direction = glm::normalize(lightDirection);
    const glm::vec3 centre = (low + high) * 0.5f;
    const float reach = std::max(glm::length(high - low) * 0.5f, 0.01f);
    // Near the vertical, the usual up vector would be almost parallel to the view and `lookAt`
    // would degenerate.
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 lightView = glm::lookAt(centre - direction * (reach + sunward), centre, up);
    glm::vec2 lo(std::numeric_limits<float>::max());
    glm::vec2 hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
        const glm::vec2 seen(lightView * glm::vec4(corner, 1.0f));
        lo = glm::min(lo, seen);
        hi = glm::max(hi, seen);
    }
    // A square view keeps texels square; a small border keeps the filter's taps inside.
    const glm::vec2 middle = (lo + hi) * 0.5f;
    const float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f * 1.03f + 0.01f;
    // With a reach of 20 the eye stands 80 from the centre, the box spans depths 60 to 100 at
    // most, and the far plane lies at 101.
    const glm::mat4 lightProjection = glm::ortho(middle.x - half, middle.x + half, middle.y - half,
                                                 middle.y + half, 0.1f, 2.0f * reach + sunward + 1.0f);
    const glm::mat4 viewProjection = lightProjection * lightView;
    const bool moved = !SameMatrix(viewProjection, _lightViewProjection);
    _lightViewProjection = viewProjection;
    _texelWorld = 2.0f * half / static_cast<float>(_size);
    return moved;
}

// The view is orthographic, so w needs no divide and a sphere covers a circle of its own radius.
// At size 1024, a centre at texel 512 with a radius of 25 texels gives 485 to 540, the upper bound
// exclusive. Casters off the map clamp to an empty rectangle.
TexelRect ShadowMap::RectOf(const ShadowCaster& caster) const {
    const glm::vec4 clip = _lightViewProjection * glm::vec4(caster.center, 1.0f);
    const float scale = static_cast<float>(_size);
    const float x = (clip.x * 0.5f + 0.5f) * scale;
    const float y = (clip.y * 0.5f + 0.5f) * scale;
    const float r = caster.radius / _texelWorld;
    const auto clampTo = [this](float v) {
        return std::clamp(static_cast<int>(v), 0, _size);
    };
    // Converting a non-finite float to int is undefined, so such a caster claims the whole map.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) {
        return {0, 0, _size, _size};
    }
    return {clampTo(std::floor(x - r) - rectPad), clampTo(std::floor(y - r) - rectPad),
            clampTo(std::ceil(x + r) + rectPad + 1), clampTo(std::ceil(y + r) + rectPad + 1)};
}

bool ShadowMap::Update(GlGraphicsDevice& device, const std::vector<ShadowCaster>& casters,
                       const glm::vec3& lightDirection, const glm::vec3& low, const glm::vec3& high, int size,
                       ShadowUpdate& update) {
    update = {};
    if (!Prepare(size)) {
        return false;
    }
    const bool moved = Aim(lightDirection, low, high);
    std::vector<TexelRect> casterRects;
    casterRects.reserve(casters.size());
    for (const ShadowCaster& caster : casters) {
        casterRects.push_back(RectOf(caster));
    }
    // Planned before `Remember` replaces the previous casters. A moved light makes all stored
    // depths stale, hence the flag.
    const RedrawPlan plan = _redraw.Plan(casters, casterRects, _size, !_valid || moved);
    update.full = plan.full;
    update.redrawn = plan.share;
    if (!plan.rects.empty()) {
        PlanRuns(casters, plan.rects, casterRects);
        Draw(device, plan.rects, update);
    }
    _redraw.Remember(casters, casterRects);
    _valid = true;
    return true;
}

// A caster touching several rectangles is uploaded once for each. Runs come out in rectangle
// order, which `Draw` relies on.
void ShadowMap::PlanRuns(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects,
                         const std::vector<TexelRect>& casterRects) {
    _runs.clear();
    _upload.clear();
    std::vector<std::size_t> touching;
    for (std::size_t r = 0; r < rects.size(); ++r) {
        touching.clear();
        for (std::size_t i = 0; i < casters.size(); ++i) {
            if (casterRects[i].Touches(rects[r])) {
                touching.push_back(i);
            }
        }
        // One instanced draw per mesh and winding within the rectangle.
        std::sort(touching.begin(), touching.end(), [&](std::size_t a, std::size_t b) {
            const bool ma = Mirrored(casters[a].model), mb = Mirrored(casters[b].model);
            return casters[a].mesh != casters[b].mesh ? casters[a].mesh < casters[b].mesh
                                                      : (ma != mb ? mb : a < b);
        });
        // Meshes 7, 3, 7 with equal winding sort to 3, 7, 7 and give two runs: first 0 count 1,
        // then first 1 count 2.
        for (const std::size_t i : touching) {
            const bool flip = Mirrored(casters[i].model);
            if (_runs.empty() || _runs.back().rect != r || _runs.back().mesh != casters[i].mesh ||
                _runs.back().mirrored != flip) {
                _runs.push_back({r, casters[i].mesh, flip, _upload.size(), 0});
            }
            _upload.push_back(casters[i].model);
            ++_runs.back().count;
        }
    }
}

void ShadowMap::Draw(GlGraphicsDevice& device, const std::vector<TexelRect>& rects, ShadowUpdate& update) {
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    // The viewport spans the whole map even for a partial redraw, so geometry lands on the same
    // texels as before. It is not restored afterwards.
    glViewport(0, 0, _size, _size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    // Front faces, pushed back a little by their slope, keep lit faces from shadowing themselves.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    _program.Use();
    glUniformMatrix4fv(_lightViewProjectionAt, 1, GL_FALSE, glm::value_ptr(_lightViewProjection));
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_upload.size() * sizeof(glm::mat4)), _upload.data(),
                 GL_STREAM_DRAW);
    std::size_t run = 0;
    for (std::size_t r = 0; r < rects.size(); ++r) {
        const TexelRect& rect = rects[r];
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        // The scissor limits the clear too, keeping depth outside the rectangle. A rectangle
        // without runs is still cleared, which erases a caster that has left.
        glClear(GL_DEPTH_BUFFER_BIT);
        for (; run < _runs.size() && _runs[run].rect == r; ++run) {
            const Run& draw = _runs[run];
            const GLuint array = device.DepthArrayFor(draw.mesh);
            const GlGraphicsDevice::MeshBuffers* buffers = device.Find(draw.mesh);
            if (array == 0 || buffers == nullptr) {
                // The skipped run's matrices stay in the buffer, so the offsets of later runs
                // still hold.
                continue;
            }
            Submit({array, buffers->indexCount, _instances, InstanceLayout::ModelOnly, draw.first, draw.count,
                    draw.mirrored});
            ++update.drawCalls;
        }
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Can be called repeatedly. Forgetting the remembered casters matters because their depths vanish
// with the texture.
void ShadowMap::Destroy() noexcept {
    _program.Destroy();
    if (_framebuffer != 0) {
        glDeleteFramebuffers(1, &_framebuffer);
        glDeleteTextures(1, &_texture);
        glDeleteBuffers(1, &_instances);
    }
    _framebuffer = 0;
    _texture = 0;
    _instances = 0;
    _size = 0;
    _valid = false;
    _redraw.Forget();
}

} // namespace Render::detail
