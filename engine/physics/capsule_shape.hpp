#pragma once

#include "engine/physics/collider.hpp"

namespace Engine {

/// A capsule around `Center()`: a cylinder with a half sphere on each end, along one of the object's
/// axes. The object's scale along the axis scales the height, the larger of the two other axes the
/// radius.
class CapsuleShape final : public Collider {
public:
    /// The local axis the capsule lies along (authored as "axis": 0, 1, 2 or "X", "Y", "Z").
    enum class Axis { X = 0, Y = 1, Z = 2 };

    /// Radius of the ends and of the cylinder, local units, authored as "radius". Default 0.5.
    float Radius() const { return _radius; }
    /// @pre radius > 0 and finite (checked).
    void SetRadius(float radius);

    /// Total length from end to end, ends included, local units, authored as "height". Default 2.
    /// A height below twice the radius gives a sphere.
    float Height() const { return _height; }
    /// @pre height >= 0 and finite (checked).
    void SetHeight(float height);

    /// Default `Axis::Y`.
    Axis GetAxis() const { return _axis; }
    void SetAxis(Axis axis);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    Axis _axis = Axis::Y;
};

} // namespace Engine
