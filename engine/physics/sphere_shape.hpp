#pragma once

#include "engine/physics/collider.hpp"

namespace Engine {

/// A sphere around `Center()`. With a non-uniform object scale the largest axis scales the radius.
class SphereShape final : public Collider {
public:
    /// Radius in the object's local units, authored as "radius". Default 0.5.
    float Radius() const { return _radius; }
    /// @pre radius > 0 and finite (checked).
    void SetRadius(float radius);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    float _radius = 0.5f;
};

} // namespace Engine
