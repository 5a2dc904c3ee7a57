#include "render/detail/shadow_map.hpp"

#include "engine/core/log.hpp"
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
// Rectangles this close are drawn as one: fewer clears and draws for a little more area.
constexpr int mergeGap = 8;
// More rectangles than this, or more than this share of the map, and the whole map is drawn.
constexpr std::size_t mostRects = 8;
constexpr float mostShare = 0.5f;
// How far beyond the region towards the sun casters still count, world units.
constexpr float sunward = 60.0f;

bool SameMatrix(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(glm::value_ptr(a), glm::value_ptr(b), sizeof(glm::mat4)) == 0;
}

} // namespace

bool ShadowMap::Prepare(int size) {
    if (_framebuffer != 0 && _size == size) {
        return true;
    }
    if (_framebuffer == 0) {
        _program = GlProgram("shadow", shadowVertexShader, shadowFragmentShader);
        glGenFramebuffers(1, &_framebuffer);
        glGenTextures(1, &_texture);
        glGenBuffers(1, &_instances);
    }
    glBindTexture(GL_TEXTURE_2D, _texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        Engine::Log::Error("shadow map framebuffer is incomplete; drawing without shadows");
        Destroy();
        return false;
    }
    _size = size;
    _valid = false;
    return true;
}

ShadowMap::Rect ShadowMap::RectOf(const ShadowCaster& caster) const {
    const glm::vec4 clip = _lightViewProjection * glm::vec4(caster.center, 1.0f);
    const float scale = static_cast<float>(_size);
    const float x = (clip.x * 0.5f + 0.5f) * scale;
    const float y = (clip.y * 0.5f + 0.5f) * scale;
    const float r = caster.radius / _texelWorld;
    const auto clampTo = [this](float v) {
        return std::clamp(static_cast<int>(v), 0, _size);
    };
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
    // The light's view holds the region's box; its depth reaches `sunward` beyond it towards the sun.
    const glm::vec3 direction = glm::normalize(lightDirection);
    const glm::vec3 centre = (low + high) * 0.5f;
    const float reach = std::max(glm::length(high - low) * 0.5f, 0.01f);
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
    const glm::mat4 lightProjection = glm::ortho(middle.x - half, middle.x + half, middle.y - half,
                                                 middle.y + half, 0.1f, 2.0f * reach + sunward + 1.0f);
    const glm::mat4 viewProjection = lightProjection * lightView;
    const bool full = !_valid || !SameMatrix(viewProjection, _lightViewProjection);
    _lightViewProjection = viewProjection;
    _texelWorld = 2.0f * half / static_cast<float>(_size);

    std::vector<Rect> casterRects;
    casterRects.reserve(casters.size());
    for (const ShadowCaster& caster : casters) {
        casterRects.push_back(RectOf(caster));
    }

    std::vector<Rect> dirty;
    if (!full) {
        std::unordered_map<std::uint64_t, bool> seen;
        seen.reserve(casters.size());
        for (std::size_t i = 0; i < casters.size(); ++i) {
            const ShadowCaster& caster = casters[i];
            seen[caster.id] = true;
            const auto before = _drawn.find(caster.id);
            if (before == _drawn.end()) {
                dirty.push_back(casterRects[i]);
            } else if (before->second.mesh != caster.mesh ||
                       !SameMatrix(before->second.model, caster.model)) {
                dirty.push_back(before->second.rect);
                dirty.push_back(casterRects[i]);
            }
        }
        for (const auto& [id, drawn] : _drawn) {
            if (!seen.contains(id)) {
                dirty.push_back(drawn.rect);
            }
        }
        std::erase_if(dirty, [](const Rect& r) { return r.Empty(); });
        // Merge rectangles that touch or nearly do, until none do.
        for (bool merged = true; merged;) {
            merged = false;
            for (std::size_t a = 0; a < dirty.size() && !merged; ++a) {
                const Rect grown{dirty[a].x0 - mergeGap, dirty[a].y0 - mergeGap, dirty[a].x1 + mergeGap,
                                 dirty[a].y1 + mergeGap};
                for (std::size_t b = a + 1; b < dirty.size(); ++b) {
                    if (grown.Touches(dirty[b])) {
                        dirty[a] = {std::min(dirty[a].x0, dirty[b].x0), std::min(dirty[a].y0, dirty[b].y0),
                                    std::max(dirty[a].x1, dirty[b].x1), std::max(dirty[a].y1, dirty[b].y1)};
                        dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(b));
                        merged = true;
                        break;
                    }
                }
            }
        }
    }
    long long area = 0;
    for (const Rect& r : dirty) {
        area += r.Area();
    }
    const long long total = static_cast<long long>(_size) * _size;
    if (full || dirty.size() > mostRects ||
        static_cast<float>(area) > mostShare * static_cast<float>(total)) {
        dirty = {Rect{0, 0, _size, _size}};
        update.full = true;
        area = total;
    }
    update.redrawn = static_cast<float>(area) / static_cast<float>(total);
    if (!dirty.empty()) {
        Draw(device, casters, dirty, casterRects, update);
    }

    _drawn.clear();
    for (std::size_t i = 0; i < casters.size(); ++i) {
        _drawn[casters[i].id] = {casters[i].mesh, casters[i].model, casterRects[i]};
    }
    _valid = true;
    return true;
}

void ShadowMap::Draw(GlGraphicsDevice& device, const std::vector<ShadowCaster>& casters,
                     const std::vector<Rect>& rects, const std::vector<Rect>& casterRects,
                     ShadowUpdate& update) {
    struct Run {
        std::size_t rect;
        Engine::DeviceMeshHandle mesh;
        bool mirrored;
        std::size_t first;
        std::size_t count;
    };
    std::vector<Run> runs;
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
        const auto mirrored = [&casters](std::size_t i) {
            return glm::determinant(glm::mat3(casters[i].model)) < 0.0f;
        };
        std::sort(touching.begin(), touching.end(), [&](std::size_t a, std::size_t b) {
            const bool ma = mirrored(a), mb = mirrored(b);
            return casters[a].mesh != casters[b].mesh ? casters[a].mesh < casters[b].mesh
                                                      : (ma != mb ? mb : a < b);
        });
        for (const std::size_t i : touching) {
            const bool flip = mirrored(i);
            if (runs.empty() || runs.back().rect != r || runs.back().mesh != casters[i].mesh ||
                runs.back().mirrored != flip) {
                runs.push_back({r, casters[i].mesh, flip, _upload.size(), 0});
            }
            _upload.push_back(casters[i].model);
            ++runs.back().count;
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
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
    glUniformMatrix4fv(_program.Uniform("uLightViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(_lightViewProjection));
    glBindBuffer(GL_ARRAY_BUFFER, _instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_upload.size() * sizeof(glm::mat4)), _upload.data(),
                 GL_STREAM_DRAW);
    std::size_t run = 0;
    for (std::size_t r = 0; r < rects.size(); ++r) {
        const Rect& rect = rects[r];
        glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
        glClear(GL_DEPTH_BUFFER_BIT);
        for (; run < runs.size() && runs[run].rect == r; ++run) {
            const Run& draw = runs[run];
            const GLuint array = device.DepthArrayFor(draw.mesh);
            const GlGraphicsDevice::MeshBuffers* buffers = device.Find(draw.mesh);
            if (array == 0 || buffers == nullptr) {
                continue;
            }
            glFrontFace(draw.mirrored ? GL_CW : GL_CCW);
            glBindVertexArray(array);
            glBindBuffer(GL_ARRAY_BUFFER, _instances);
            for (unsigned int column = 0; column < 4; ++column) {
                glVertexAttribPointer(GlGraphicsDevice::firstInstanceAttribute + column, 4, GL_FLOAT,
                                      GL_FALSE, sizeof(glm::mat4),
                                      reinterpret_cast<const void*>(draw.first * sizeof(glm::mat4) +
                                                                    column * sizeof(glm::vec4)));
            }
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(buffers->indexCount), GL_UNSIGNED_INT,
                                    nullptr, static_cast<GLsizei>(draw.count));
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
    _drawn.clear();
}

} // namespace Render::detail
