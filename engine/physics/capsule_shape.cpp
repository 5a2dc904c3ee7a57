/*
 * Turns an authored radius, total height and axis into a Bullet shape, and registers names for the
 * axis values. Each setter checks its value, stores it and reports the change to the collider
 * base. The shape is derived from all three values and the object's scale, and becomes a sphere
 * when no cylinder is left between the ends.
 */
#include "engine/physics/capsule_shape.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/enum_description.hpp"
#include "engine/physics/detail/shape_checks.hpp"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>
#include <cmath>

namespace Engine {

static const EnumRegistration<CapsuleShape::Axis> capsuleAxisNames("CapsuleShape.Axis",
                                                                   {{"X", CapsuleShape::Axis::X},
                                                                    {"Y", CapsuleShape::Axis::Y},
                                                                    {"Z", CapsuleShape::Axis::Z}});

BW_DESCRIBE(CapsuleShape, Collider) {
    d.Property("radius", &CapsuleShape::Radius, &CapsuleShape::SetRadius, Positive{})
        .Property("height", &CapsuleShape::Height, &CapsuleShape::SetHeight, NotNegative{})
        .Property("axis", &CapsuleShape::GetAxis, &CapsuleShape::SetAxis, NamedValue{});
}

void CapsuleShape::SetRadius(float radius) {
    BW_ASSERT(detail::IsPositiveFinite(radius), "CapsuleShape radius must be positive and finite");
    _radius = radius;
    ShapeChanged();
}

void CapsuleShape::SetHeight(float height) {
    BW_ASSERT(std::isfinite(height) && height >= 0.0f, "CapsuleShape height must be finite and not negative");
    _height = height;
    ShapeChanged();
}

void CapsuleShape::SetAxis(Axis axis) {
    BW_ASSERT(axis == Axis::X || axis == Axis::Y || axis == Axis::Z, "CapsuleShape axis must be X, Y or Z");
    _axis = axis;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleShape::CreateShape(const glm::vec3& scale) const {
    // The enum values double as vector indices: for Y (1) the other two axes are 2 and 0.
    const int axis = static_cast<int>(_axis);
    const float along = scale[axis];
    const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // The radius after the minimum is used from here on, so the cylinder length fits the ends that
    // are built.
    const float radius = detail::AtLeastMinimum(_radius * across);
    // Bullet's height is the distance between the centres of the two ends.
    const float cylinder = _height * along - 2.0f * radius;
    // With radius 0.5 at scale 1, height 2 leaves a cylinder of 1, while height 1 leaves 0 and
    // gives the sphere.
    if (cylinder <= 0.0f) {
        return std::make_unique<btSphereShape>(radius);
    }
    // Plain btCapsuleShape lies along Y, so that case leaves the switch for the last return.
    switch (_axis) {
    case Axis::X:
        return std::make_unique<btCapsuleShapeX>(radius, cylinder);
    case Axis::Z:
        return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
    case Axis::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(radius, cylinder);
}

} // namespace Engine
