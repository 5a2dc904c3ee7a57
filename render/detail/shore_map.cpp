/*
 * Turns still ground into shore outlines and bakes them into a grid of distances that water can
 * look up. ShoreShapeOf reduces an object's matrix to a rounded rectangle in x and z at the water
 * level, ShoreField::Bake keeps for each texel the smallest distance to such an outline, and
 * ShoreMap uploads the bytes as a texture. ShoreMap keeps the last shapes and field, so an
 * unchanged request returns early, and Region and Range describe the field behind the current
 * texture.
 */
#include "render/detail/shore_map.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <limits>
#include <span>

namespace Render::detail {
namespace {

// Ground whose underside is at most this high above the surface still sits on the water, as a
// raft or a floe does: the foam runs round it too.
constexpr float liesOnWaterWithin = 0.5f;

// A quarter turn: (1, 0) becomes (0, 1). The length stays the same, so a unit axis gives a unit
// result.
glm::vec2 Across(glm::vec2 axis) {
    return {-axis.y, axis.x};
}

// Half the shape's size in its own units, and whether its footprint is round.
bool LocalHalf(Engine::PrimitiveKind kind, float radius, glm::vec3& half) {
    using Engine::PrimitiveKind;
    // The result says whether the kind can have a shoreline at all; half is left unset when it is
    // false. A mesh of its own is treated as a cube of its radius, with a negative radius taken as
    // 0.
    switch (kind) {
    case PrimitiveKind::Box:
        half = glm::vec3(0.5f);
        return true;
    case PrimitiveKind::Sphere:
    case PrimitiveKind::Cone:
        half = glm::vec3(0.5f);
        return true;
    case PrimitiveKind::Capsule:
    case PrimitiveKind::Cylinder:
        half = glm::vec3(0.5f, 1.0f, 0.5f);
        return true;
    case PrimitiveKind::None:
        half = glm::vec3(std::max(radius, 0.0f));
        return true;
    case PrimitiveKind::Plane:
        return false; // a flat sheet has no waterline
    }
    return false;
}

} // namespace

// Works in the shape's own axes, where only the part beyond half counts. With half (2, 1),
// rounding 0.5 and a local offset of (5, 5), the excess is (3, 4), its length 5 and the distance
// 4.5. Inside, the negative result is raised to 0.
float ShoreShape::DistanceOutside(glm::vec2 place) const {
    const glm::vec2 offset = place - centre;
    const glm::vec2 local(glm::dot(offset, axis), glm::dot(offset, Across(axis)));
    const float outside = glm::length(glm::max(glm::abs(local) - half, glm::vec2(0.0f))) - rounding;
    return std::max(outside, 0.0f);
}

// Adds what each turned side spans in x and z. Axis (0.6, 0.8) with half (2, 1) gives (1.2, 1.6) +
// (0.8, 0.6) = (2.0, 2.2), before the rounding.
glm::vec2 ShoreShape::Reach() const {
    const glm::vec2 along = glm::abs(axis) * half.x;
    const glm::vec2 across = glm::abs(Across(axis)) * half.y;
    return along + across + glm::vec2(rounding);
}

std::optional<ShoreShape> ShoreShapeOf(const glm::mat4& model, Engine::PrimitiveKind kind, float radius,
                                       float level) {
    glm::vec3 half;
    if (!LocalHalf(kind, radius, half)) {
        return std::nullopt;
    }
    const float centreY = model[3].y;
    const float upDown =
        std::abs(model[0].y) * half.x + std::abs(model[1].y) * half.y + std::abs(model[2].y) * half.z;
    // The vertical span of the turned box round the object; for a tilted round shape it can be
    // more than the true height.
    const float bottom = centreY - upDown, top = centreY + upDown;
    // With level 0, a bottom at 0.4 still counts as lying on the water and one at 0.6 does not. A
    // top exactly at the level is kept.
    if (!std::isfinite(upDown + centreY) || top < level || bottom > level + liesOnWaterWithin) {
        return std::nullopt;
    }
    // The x-z rectangle round the object's sides, turned with its first axis.
    const glm::vec2 a = glm::vec2(model[0].x, model[0].z) * half.x;
    const glm::vec2 b = glm::vec2(model[2].x, model[2].z) * half.z;
    // An infinity or NaN in one term carries through the sum, so one test covers them all.
    if (!std::isfinite(a.x + a.y + b.x + b.y + model[3].x + model[3].z)) {
        return std::nullopt;
    }
    ShoreShape shape;
    shape.centre = glm::vec2(model[3].x, model[3].z);
    const float aLength = glm::length(a);
    // An object whose first axis points straight up has no horizontal length there; the fallback
    // avoids dividing by zero.
    shape.axis = aLength > 1e-6f ? a / aLength : glm::vec2(1.0f, 0.0f);
    const glm::vec2 across = Across(shape.axis);
    // Both sides are projected on both directions, so the rectangle still holds the footprint when
    // tilt leaves them not square to each other.
    shape.half = glm::vec2(std::abs(glm::dot(a, shape.axis)) + std::abs(glm::dot(b, shape.axis)),
                           std::abs(glm::dot(a, across)) + std::abs(glm::dot(b, across)));
    if (kind == Engine::PrimitiveKind::Box) {
        return shape;
    }
    // Round shapes: how wide they are where the water meets them (or where they rest on it).
    const float at = std::clamp(level, bottom, top);
    const float height = std::max(top - bottom, 1e-6f);
    float width = 1.0f;
    if (kind == Engine::PrimitiveKind::Sphere) {
        // The height in the water mapped to -1..1. A sphere from -1 to 1 with level 0.6 gives t =
        // 0.6 and a width of 0.8; one resting above the level touches at a point, width 0.
        const float t = 2.0f * (at - bottom) / height - 1.0f;
        width = std::sqrt(std::max(1.0f - t * t, 0.0f));
    } else if (kind == Engine::PrimitiveKind::Cone) {
        // Narrows evenly from base to tip: a cone from 0 to 2 with level 0.5 keeps 0.75 of its
        // width.
        width = 1.0f - (at - bottom) / height;
    }
    shape.half *= width;
    // The shorter half becomes the corner radius and is taken off both sides, so the outer size
    // stays: (3, 1) becomes (2, 0) with rounding 1, and a circle becomes a point with a radius.
    shape.rounding = std::min(shape.half.x, shape.half.y);
    shape.half -= glm::vec2(shape.rounding);
    return shape;
}

bool IsStillGroundBelow(const Engine::SceneObject& object, const Engine::SceneObject& root) {
    // The body test comes before the root test, so a body on the root itself rules out everything
    // below it. Bodies above the root are not looked at, and an object outside the root's tree
    // runs out of parents and gives false.
    for (const Engine::SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        if (node->Find<Engine::RigidBody>()) {
            return false;
        }
        if (node == &root) {
            return true;
        }
    }
    return false;
}

ShoreField ShoreField::Bake(const std::vector<ShoreShape>& shapes, float range) {
    ShoreField field;
    // The floor keeps the division by range below from dividing by zero.
    field.range = std::max(range, 1e-3f);
    if (shapes.empty()) {
        return field;
    }
    glm::vec2 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    const std::size_t count = std::min(shapes.size(), maxShapes);
    for (const ShoreShape& shape : std::span(shapes).first(count)) {
        low = glm::min(low, shape.centre - shape.Reach());
        high = glm::max(high, shape.centre + shape.Reach());
    }
    // A texel more than the range all round, so the edge texels (which clamping repeats) are far.
    const float widest = std::max(high.x - low.x, high.y - low.y) + 2.0f * field.range;
    if (!std::isfinite(widest)) {
        return field; // ground at the ends of the float range: no grid holds it
    }
    // Two texels are held back for the one-texel border on each side. A widest span of 61.2 gives
    // 61.2 / 510 = 0.12 a texel; a span of 10 stays at 0.06.
    field.texel = std::max(finestTexel, widest / static_cast<float>(maxTexels - 2));
    field.low = low - glm::vec2(field.range + field.texel);
    const glm::vec2 size = high + glm::vec2(field.range + field.texel) - field.low;
    // The clamp also catches a count that float rounding pushes one past maxTexels, and keeps at
    // least one texel.
    field.width = std::clamp(static_cast<int>(std::ceil(size.x / field.texel)), 1, maxTexels);
    field.height = std::clamp(static_cast<int>(std::ceil(size.y / field.texel)), 1, maxTexels);
    field.texels.assign(static_cast<std::size_t>(field.width) * static_cast<std::size_t>(field.height), 255);
    for (const ShoreShape& shape : std::span(shapes).first(count)) {
        // Only the texels within the range of this shape can come nearer to a shore through it.
        const glm::vec2 from =
            (shape.centre - shape.Reach() - glm::vec2(field.range) - field.low) / field.texel;
        const glm::vec2 to =
            (shape.centre + shape.Reach() + glm::vec2(field.range) - field.low) / field.texel;
        const int x0 = std::clamp(static_cast<int>(std::floor(from.x)), 0, field.width - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil(to.x)), 0, field.width - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor(from.y)), 0, field.height - 1);
        const int z1 = std::clamp(static_cast<int>(std::ceil(to.y)), 0, field.height - 1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                // Measured at the texel's centre, which is where linear filtering returns the
                // stored value unblended.
                const glm::vec2 place =
                    field.low +
                    (glm::vec2(static_cast<float>(x), static_cast<float>(z)) + 0.5f) * field.texel;
                const float outside = shape.DistanceOutside(place);
                const float share = outside < field.range ? outside / field.range : 1.0f;
                auto& texel =
                    field.texels[static_cast<std::size_t>(z) * static_cast<std::size_t>(field.width) +
                                 static_cast<std::size_t>(x)];
                // The nearest shape wins, in whatever order they come. With range 2, a distance of
                // 0.5 is stored as 64 and reads back as about 0.502.
                texel = std::min(texel, static_cast<std::uint8_t>(std::lround(share * 255.0f)));
            }
        }
    }
    return field;
}

float ShoreField::DistanceAt(glm::vec2 place) const {
    const glm::vec2 at = (place - low) / texel;
    // Converting a NaN to an index would be undefined, so such a place counts as far.
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        return range;
    }
    const auto index = [](float t, int count) {
        return static_cast<std::size_t>(std::clamp(t, 0.0f, static_cast<float>(count - 1)));
    };
    const std::uint8_t value =
        texels[index(at.y, height) * static_cast<std::size_t>(width) + index(at.x, width)];
    return static_cast<float>(value) / 255.0f * range;
}

void ShoreMap::Update(const std::vector<ShoreShape>& shapes, float range) {
    // The texture test makes the first call, and the first after Destroy, upload even when the
    // shapes are equal.
    if (_texture != 0 && shapes == _shapes && range == _field.range) {
        return;
    }
    _shapes = shapes;
    _field = ShoreField::Bake(shapes, range);
    if (_texture == 0) {
        glGenTextures(1, &_texture);
    }
    // Works on unit 1, so the texture bound to unit 0 stays; unit 1 is left empty and unit 0
    // active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, _texture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    // Rows are packed bytes. With an alignment of 4, a row of 169 would be read as 172, skewing
    // the picture and running past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, _field.width, _field.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 _field.texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // Only level 0 is uploaded, and the default minifying filter needs mipmaps, without which the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

glm::vec4 ShoreMap::Region() const {
    const glm::vec2 size =
        glm::vec2(static_cast<float>(_field.width), static_cast<float>(_field.height)) * _field.texel;
    // A shader place is (world - low) times the last two values, 0..1 across the grid. Width,
    // height and texel stay above zero, so neither division fails.
    return {_field.low.x, _field.low.y, 1.0f / size.x, 1.0f / size.y};
}

void ShoreMap::Destroy() noexcept {
    if (_texture != 0) {
        glDeleteTextures(1, &_texture);
        _texture = 0;
    }
    _shapes.clear();
}

} // namespace Render::detail
