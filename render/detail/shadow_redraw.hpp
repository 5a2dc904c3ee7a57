#pragma once

#include "engine/graphics/graphics_device.hpp"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <vector>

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

/// A rectangle of shadow-map texels.
struct TexelRect {
    int x0, y0, x1, y1; // x1 and y1 excluded
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    bool Touches(const TexelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
};

/// The texels a shadow map draws again in one update.
struct RedrawPlan {
    /// Rectangles to clear and draw again (all of the map when `full`), apart from one another.
    std::vector<TexelRect> rects;
    bool full = false;
    /// Share of the map's texels they cover, 0..1.
    float share = 0.0f;
};

/// The partial-redraw bookkeeping of a shadow map: each caster's mesh, pose and the texels its
/// sphere covered when the map was last drawn, and from them which texels a new frame must draw
/// again. Knows nothing of GL.
class ShadowRedraw {
public:
    /// What to draw again for `casters`, whose spheres now cover `rects` (one each, in order), in a
    /// map `size` texels across: the old and new places of casters whose mesh or pose changed, and
    /// the places of casters that came or went, merged where they touch or nearly do. All of the map
    /// when `all` (a new light, region or size) or when that would be many rectangles or most of it.
    RedrawPlan Plan(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects, int size,
                    bool all) const;
    /// Remembers `casters` as drawn at `rects`.
    void Remember(const std::vector<ShadowCaster>& casters, const std::vector<TexelRect>& rects);
    void Forget() { _drawn.clear(); }

private:
    struct Drawn {
        Engine::DeviceMeshHandle mesh;
        glm::mat4 model;
        TexelRect rect;
    };
    std::vector<TexelRect> Changed(const std::vector<ShadowCaster>& casters,
                                   const std::vector<TexelRect>& rects) const;

    std::unordered_map<std::uint64_t, Drawn> _drawn;
};

} // namespace Render::detail
