#pragma once

#include "engine/graphics/primitive_kind.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <vector>

namespace Engine {
class SceneObject;
}

namespace Render::detail {

/// Where one piece of ground meets the water, seen from above: a rectangle, turned in the water's
/// plane, with rounded corners (a circle when its sides are nought).
struct ShoreShape {
    /// World x and z of its middle.
    glm::vec2 centre{0.0f};
    /// Unit direction, in x and z, of its first side; the second is square to it.
    glm::vec2 axis{1.0f, 0.0f};
    /// Half its length along `axis` and across, before the rounding.
    glm::vec2 half{0.0f};
    /// Radius of its corners: the outline lies this far out from the rectangle.
    float rounding = 0.0f;

    bool operator==(const ShoreShape&) const = default;

    /// How far `place` (world x, z) lies outside the outline; 0 on or inside it.
    float DistanceOutside(glm::vec2 place) const;
    /// Half the size of the x-z box that holds it.
    glm::vec2 Reach() const;
};

/// Ground that pokes through the surface at `level`, or lies on it, as the water sees it: the
/// footprint of an object drawn as `kind` (`None`: a mesh of its own, reaching `radius` from its
/// origin in its own units) with world matrix `model`. Nothing when the object lies wholly below
/// the surface or clear above it (a deck on piles: its piles meet the water, not the deck).
std::optional<ShoreShape> ShoreShapeOf(const glm::mat4& model, Engine::PrimitiveKind kind, float radius,
                                       float level);

/// Whether `object` is part of the ground below `root` (itself included): no body moves it, so the
/// shore it makes stays put.
bool IsStillGroundBelow(const Engine::SceneObject& object, const Engine::SceneObject& root);

/// The distance to the nearest shore, baked into a grid of bytes over the x-z region round the
/// shapes: each texel holds its centre's distance as a share of `range` (255: `range` or further).
/// The region reaches `range` beyond every shape, so what lies outside it is far from any shore.
struct ShoreField {
    /// Texels across the widest region; a wider region gets wider texels.
    static constexpr int maxTexels = 512;
    /// World units across one texel where the region allows: narrow enough for the foam line.
    static constexpr float finestTexel = 0.06f;
    /// Shapes baked at most (the first ones): each costs the texels round it.
    static constexpr std::size_t maxShapes = 64;

    /// World x, z of the grid's first corner.
    glm::vec2 low{0.0f};
    /// World units across one texel.
    float texel = 1.0f;
    int width = 1;
    int height = 1;
    /// World units a texel's full value stands for.
    float range = 1.0f;
    /// Row after row (z), each from low x; one byte a texel.
    std::vector<std::uint8_t> texels{255};

    /// The field of `shapes` out to `range` (> 0) world units; one far texel when there are none.
    static ShoreField Bake(const std::vector<ShoreShape>& shapes, float range);
    /// The world distance stored nearest `place` (no filtering): what the water's shader reads there.
    float DistanceAt(glm::vec2 place) const;
};

/// The shore's distance field on the GPU, for the water: baked again only when the shore's shapes
/// or range change (a stage loads), so a frame with the same ground costs a comparison. It owns
/// its texture (one channel, filtered, clamped at its edges).
///
/// Needs the OpenGL context current for `Update` and `Destroy`.
class ShoreMap {
public:
    ShoreMap() = default;
    ShoreMap(const ShoreMap&) = delete;
    ShoreMap& operator=(const ShoreMap&) = delete;

    /// Brings the texture up to `shapes` out to `range` world units.
    void Update(const std::vector<ShoreShape>& shapes, float range);
    unsigned int Texture() const { return _texture; }
    /// World x, z of the map's first corner, and one over its size in x and z: world to texture place.
    glm::vec4 Region() const;
    /// World units a texel's full value stands for.
    float Range() const { return _field.range; }
    void Destroy() noexcept;

private:
    unsigned int _texture = 0;
    std::vector<ShoreShape> _shapes;
    ShoreField _field;
};

} // namespace Render::detail
