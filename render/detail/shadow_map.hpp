#pragma once

#include "engine/graphics/graphics_device.hpp"
#include "render/detail/gl_program.hpp"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <unordered_map>
#include <vector>

namespace Render {
class GlGraphicsDevice;
}

namespace Render::detail {

/// One object that darkens what lies beyond it from the sun.
struct ShadowCaster {
    /// Stable from frame to frame for the same drawn object (its renderer's instance id).
    std::uint64_t id = 0;
    /// The mesh the map draws: a coarse one will do, the map's soft edges hide the facets.
    Engine::DeviceMeshHandle mesh = 0;
    glm::mat4 model{1.0f};
    /// A sphere that holds the object, world units.
    glm::vec3 center{0.0f};
    float radius = 0.0f;
};

/// What one `ShadowMap::Update` did.
struct ShadowUpdate {
    /// The whole map was drawn again (first frame, new light or region, much moved).
    bool full = false;
    /// Share of the map's texels drawn again, 0..1.
    float redrawn = 0.0f;
    int drawCalls = 0;
};

/// The sun's shadow map, kept up to date cheaply: depth from the light over a region of the world,
/// drawn again only where a caster moved, came or went.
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
    struct Rect {
        int x0, y0, x1, y1; // texels, x1 and y1 excluded
        bool Empty() const { return x0 >= x1 || y0 >= y1; }
        bool Touches(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
        long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    };
    struct Drawn {
        Engine::DeviceMeshHandle mesh;
        glm::mat4 model;
        Rect rect;
    };

    bool Prepare(int size);
    Rect RectOf(const ShadowCaster& caster) const;
    void Draw(GlGraphicsDevice& device, const std::vector<ShadowCaster>& casters,
              const std::vector<Rect>& rects, const std::vector<Rect>& casterRects, ShadowUpdate& update);

    GlProgram _program;
    unsigned int _texture = 0;
    unsigned int _framebuffer = 0;
    unsigned int _instances = 0;
    int _size = 0;
    bool _valid = false;
    glm::mat4 _lightViewProjection{1.0f};
    glm::vec4 _extent{0.0f}; // left, right, bottom, top of the light's view
    float _texelWorld = 0.0f;
    std::unordered_map<std::uint64_t, Drawn> _drawn;
    std::vector<glm::mat4> _upload;
};

} // namespace Render::detail
