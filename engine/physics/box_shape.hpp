#pragma once

#include "engine/physics/collider.hpp"

#include <glm/vec3.hpp>

namespace Engine {

/// A box around `Center()`, aligned with its object's axes.
class BoxShape final : public Collider {
public:
    /// Edge lengths in the object's local units (scaled with the object), authored as "size".
    /// Default (1, 1, 1).
    const glm::vec3& Size() const { return _size; }
    /// @pre every edge > 0 and finite (checked).
    void SetSize(const glm::vec3& size);

    std::unique_ptr<btCollisionShape> CreateShape(const glm::vec3& scale) const override;

private:
    glm::vec3 _size{1.0f};
};

} // namespace Engine
