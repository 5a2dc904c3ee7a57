/*
 * Turns authored edge lengths into a Bullet box and reports each size change to the collider base,
 * so that a collider already in a world is updated.
 */
#include "engine/physics/box_collider.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/physics/detail/shape_checks.hpp"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace Engine {

BW_DESCRIBE(BoxCollider, Collider) {
    d.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    BW_ASSERT(detail::IsPositiveFinite(size), "BoxCollider size must be positive and finite on every axis");
    _size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const glm::vec3& scale) const {
    // Bullet takes half extents: size (2, 4, 6) at scale (1, 1, 0.5) gives (1, 2, 1.5).
    const glm::vec3 half = 0.5f * _size * scale;
    return std::make_unique<btBoxShape>(btVector3(
        detail::AtLeastMinimum(half.x), detail::AtLeastMinimum(half.y), detail::AtLeastMinimum(half.z)));
}

} // namespace Engine
