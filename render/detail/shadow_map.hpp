#pragma once

#include "render/detail/gl_program.hpp"
#include "render/detail/shadow_redraw.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace Render {
class GlGraphicsDevice;
}

namespace Render::detail {

/// What one `ShadowMap::Update` did.
struct ShadowUpdate {
    /// The whole map was drawn again (first frame, new light or region, much moved).
    bool full = false;
    /// Share of the map's texels drawn again, 0..1.
    float redrawn = 0.0f;
    int drawCalls = 0;
};

/// The sun's shadow map, kept up to date cheaply: depth from the light over a region of the world,
/// drawn again only where a caster moved, came or went. It owns its depth texture, framebuffer,
/// program and instance buffer, and the bookkeeping of what it last drew (`ShadowRedraw`).
///
/// *Region.* The light's orthographic view holds the region's box (usually the stage, so the map's
/// texels go where the shadows fall); everything nearer the sun than the box casts too.
///
/// *Redraw.* The map remembers each caster's mesh, pose and the texels its sphere covers. A frame
/// clears and redraws only the rectangles of texels under casters whose mesh or pose changed, that
/// came or that went (their old and new places), drawing there every caster that touches them. The
/// depth a texel gets does not depend on which draws made it, so the picture is the same as a full
/// redraw. A new light, region or size, or moves over more than half the map, redraw it all.
///
/// Needs the OpenGL context current for its whole life; `Destroy` frees the GL objects.
class ShadowMap {
public:
    ShadowMap() = default;
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// The box round every caster's sphere, grown to whole steps of a few units, so that small moves
    /// do not change the light's view (and with it the whole map). @pre `casters` is not empty.
    static void BoxAround(const std::vector<ShadowCaster>& casters, glm::vec3& low, glm::vec3& high);

    /// Brings the map up to date. `lightDirection` is the way the light travels; `low`..`high` the
    /// region; `size` the map's edge in texels. Leaves the framebuffer and viewport to the caller.
    /// @return false when the map cannot be made here (an incomplete framebuffer): draw without it.
    bool Update(GlGraphicsDevice& device, const std::vector<ShadowCaster>& casters,
                const glm::vec3& lightDirection, const glm::vec3& low, const glm::vec3& high, int size,
                ShadowUpdate& update);

    /// The depth texture, for comparisons (GL_COMPARE_REF_TO_TEXTURE, linear filtering).
    unsigned int Texture() const { return _texture; }
    /// World to the map's clip space.
    const glm::mat4& LightViewProjection() const { return _lightViewProjection; }
    int Size() const { return _size; }
    /// World units across one texel.
    float TexelWorld() const { return _texelWorld; }

    /// Forgets what the map holds: the next update draws it all.
    void Invalidate() { _valid = false; }
    void Destroy() noexcept;

private:
    /// Draws of one mesh and winding within one rectangle: instances `first`.. of the upload.
    struct Run {
        std::size_t rect;
        Engine::DeviceMeshHandle mesh;
        bool mirrored;
        std::size_t first;
        std::size_t count;
    };

    bool Prepare(int size);
    bool MakeTarget(int size);
    bool Aim(const glm::vec3& lightDirection, const glm::vec3& low, const glm::vec3& high);
    TexelRect RectOf(const ShadowCaster& caster) const;
    void PlanRuns(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects,
                  const std::vector<TexelRect>& casterRects);
    void Draw(GlGraphicsDevice& device, const std::vector<TexelRect>& rects, ShadowUpdate& update);

    GlProgram _program;
    int _lightViewProjectionAt = -1;
    unsigned int _texture = 0;
    unsigned int _framebuffer = 0;
    unsigned int _instances = 0;
    int _size = 0;
    bool _valid = false;
    glm::mat4 _lightViewProjection{1.0f};
    float _texelWorld = 0.0f;
    ShadowRedraw _redraw;
    std::vector<Run> _runs;
    std::vector<glm::mat4> _upload;
};

} // namespace Render::detail
