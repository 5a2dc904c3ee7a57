/*
 * Turns an authored radius and the object's scale into a Bullet sphere, and reports each change of
 * the radius through `ShapeChanged`.
 */
#include "engine/physics/sphere_shape.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/physics/detail/shape_checks.hpp"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>

namespace Engine {

BW_DESCRIBE(SphereShape, Collider) {
    d.Property("radius", &SphereShape::Radius, &SphereShape::SetRadius, Positive{});
}

void SphereShape::SetRadius(float radius) {
    BW_ASSERT(detail::IsPositiveFinite(radius), "SphereShape radius must be positive and finite");
    _radius = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereShape::CreateShape(const glm::vec3& scale) const {
    // A `btSphereShape` has one radius, so one axis must decide: radius 0.5 at scale (1, 3, 2)
    // gives 1.5.
    const float largest = std::max({scale.x, scale.y, scale.z});
    return std::make_unique<btSphereShape>(detail::AtLeastMinimum(_radius * largest));
}

} // namespace Engine
