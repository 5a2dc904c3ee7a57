/*
 * Builds a Bullet box from authored edge lengths, with the rule that they are positive stated on
 * the described property and asserted again in the setter.
 */
#include "engine/physics/box_shape.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/physics/detail/shape_checks.hpp"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace Engine {

BW_DESCRIBE(BoxShape, Collider) {
    d.Property("size", &BoxShape::Size, &BoxShape::SetSize, Positive{});
}

void BoxShape::SetSize(const glm::vec3& size) {
    BW_ASSERT(detail::IsPositiveFinite(size), "BoxShape size must be positive and finite on every axis");
    _size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxShape::CreateShape(const glm::vec3& scale) const {
    // The setter keeps the size positive, but a scale of 0 still gives a half extent of 0 here,
    // hence the minimum applied per axis.
    const glm::vec3 half = 0.5f * _size * scale;
    return std::make_unique<btBoxShape>(btVector3(
        detail::AtLeastMinimum(half.x), detail::AtLeastMinimum(half.y), detail::AtLeastMinimum(half.z)));
}

} // namespace Engine
