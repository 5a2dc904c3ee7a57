/*
 * Stores a pose relative to the parent and derives the world pose from it on demand. Local setters
 * write the fields and call `MarkChanged`, which marks the subtree stale and steps the versions.
 * World readers go through `UpdateWorld`, which refreshes stale ancestors first, so a const read
 * may write the mutable caches. World setters convert their input into the parent's space and
 * store the result as local values; the world caches are never set directly.
 */
#include "engine/core/transform.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/scene_object.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>
#include <limits>

namespace Engine {
namespace {

// Scaling the columns of the rotation matrix equals rotation * scale, and the last column adds the
// translation, so no matrix product is needed. With no rotation, scale x 2 and position (5, 0, 0),
// the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 LocalMatrix(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.0f);
    return m;
}

// How far the squared length of a unit quaternion may be from 1 and still count as unit: 4 float
// epsilons, above the 5 half-ulps or so that normalising in float leaves.
constexpr double unitTolerance = 4.0 * std::numeric_limits<float>::epsilon();

// Rotations are stored unit length. One that already is (to rounding) is kept bit for bit, so
// writing back a rotation read from a transform restores it exactly; any other is normalised in
// double, which leaves it within a half-ulp per component and so well inside the tolerance:
// normalising twice changes nothing.
glm::quat UnitRotation(const glm::quat& rotation) {
    const double x = rotation.x;
    const double y = rotation.y;
    const double z = rotation.z;
    const double w = rotation.w;
    const double lengthSquared = x * x + y * y + z * z + w * w;
    BW_ASSERT(std::isfinite(lengthSquared) && lengthSquared > 1e-24,
              "a rotation must be a non-zero, finite quaternion");
    // The squared length is compared, so the root is taken only when needed. A quaternion with w =
    // 2 and the rest 0 has squared length 4, is scaled by 0.5 and comes out as the identity.
    if (std::abs(lengthSquared - 1.0) <= unitTolerance) {
        return rotation;
    }
    const double inverse = 1.0 / std::sqrt(lengthSquared);
    return glm::quat(static_cast<float>(w * inverse), static_cast<float>(x * inverse),
                     static_cast<float>(y * inverse), static_cast<float>(z * inverse));
}

} // namespace

Transform* Transform::Parent() const {
    SceneObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

// Ancestors get only a subtree version step, since their own pose stayed put. In a chain root,
// arm, hand, a change of the arm marks arm and hand stale, while the root keeps its cached
// matrices and its `Version()`.
void Transform::MarkChanged() {
    MarkSubtree();
    for (Transform* above = Parent(); above != nullptr; above = above->Parent()) {
        ++above->_subtreeVersion;
    }
}

// Goes down through children that are already stale too: their versions and changed flags must
// record this change even if nobody read the pose since the last one.
void Transform::MarkSubtree() {
    _worldStale = true;
    _inverseStale = true;
    _hasChanged = true;
    ++_version;
    ++_subtreeVersion;
    for (const auto& child : _owner->_children) {
        child->_transform.MarkSubtree();
    }
}

void Transform::UpdateWorld() const {
    // A change above marks everything below it, so a cleared flag here means the ancestors need no
    // look.
    if (!_worldStale) {
        return;
    }
    const glm::mat4 local = LocalMatrix(_position, _rotation, _scale);
    if (const Transform* parent = Parent()) {
        parent->UpdateWorld();
        _world = parent->_world * local;
        // The rotation is multiplied up separately because the world matrix also contains scale
        // and can't be read back as a pure rotation.
        _worldRotation = parent->_worldRotation * _rotation;
    } else {
        _world = local;
        _worldRotation = _rotation;
    }
    _worldStale = false;
}

void Transform::SetLocalPosition(const glm::vec3& position) {
    _position = position;
    MarkChanged();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    _rotation = UnitRotation(rotation);
    MarkChanged();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    _scale = scale;
    MarkChanged();
}

void Transform::SetLocalValues(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    _position = position;
    _rotation = UnitRotation(rotation);
    _scale = scale;
    MarkChanged();
}

glm::vec3 Transform::Position() const {
    UpdateWorld();
    return glm::vec3(_world[3]);
}

glm::quat Transform::Rotation() const {
    UpdateWorld();
    return _worldRotation;
}

glm::vec3 Transform::WorldScale() const {
    UpdateWorld();
    // Taking the rotation off the left leaves the scale on the diagonal, with its sign. Any shear
    // sits off the diagonal and is dropped.
    const glm::mat3 unrotated = glm::mat3_cast(glm::conjugate(_worldRotation)) * glm::mat3(_world);
    return {unrotated[0][0], unrotated[1][1], unrotated[2][2]};
}

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* parent = Parent();
    // Under a parent at (10, 0, 0) with scale 2, world (14, 0, 0) becomes local (2, 0, 0). The
    // parent's matrix must be invertible, so none of its scales may be zero.
    SetLocalPosition(parent ? glm::vec3(glm::inverse(parent->WorldMatrix()) * glm::vec4(position, 1.0f))
                            : position);
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* parent = Parent();
    const glm::quat world = UnitRotation(rotation);
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * world : world);
}

void Transform::SetWorldPose(const glm::vec3& position, const glm::quat& rotation) {
    const glm::quat world = UnitRotation(rotation);
    if (const Transform* parent = Parent()) {
        // The parent's inverse is cached: the bodies that physics writes under one parent share it.
        _position = glm::vec3(parent->InverseWorldMatrix() * glm::vec4(position, 1.0f));
        _rotation = UnitRotation(glm::inverse(parent->Rotation()) * world);
    } else {
        _position = position;
        _rotation = world;
    }
    // Called once after both fields are written, so the version steps once. It leaves the parent's
    // stale flags alone, which is why the cached inverse survives a run of writes to its children.
    MarkChanged();
}

const glm::mat4& Transform::WorldMatrix() const {
    UpdateWorld();
    return _world;
}

const glm::mat4& Transform::InverseWorldMatrix() const {
    UpdateWorld();
    // `UpdateWorld` doesn't clear this flag, so the inverse is computed only for transforms that
    // are asked for it.
    if (_inverseStale) {
        _inverseWorld = glm::inverse(_world);
        _inverseStale = false;
    }
    return _inverseWorld;
}

glm::vec3 Transform::ToWorldPoint(const glm::vec3& localPoint) const {
    return glm::vec3(WorldMatrix() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 Transform::ToLocalPoint(const glm::vec3& worldPoint) const {
    return glm::vec3(InverseWorldMatrix() * glm::vec4(worldPoint, 1.0f));
}

glm::vec3 Transform::ToWorldDirection(const glm::vec3& localDirection) const {
    return Rotation() * localDirection;
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    const glm::vec3 direction = worldPoint - Position();
    const float length = glm::length(direction);
    // Written as a negated comparison so that a NaN length also returns here.
    if (!(length > 1e-6f)) {
        return;
    }
    const glm::vec3 forward = direction / length;
    glm::vec3 up = glm::length(worldUp) > 1e-6f ? glm::normalize(worldUp) : glm::vec3(0, 1, 0);
    glm::vec3 right = glm::cross(up, forward);
    if (glm::length(right) < 1e-5f) {
        // The wanted up is parallel to the direction, so an axis well away from it is used.
        // Looking along (0, 1, 0) picks up (0, 0, 1), which gives right (-1, 0, 0).
        up = std::abs(forward.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
        right = glm::cross(up, forward);
    }
    right = glm::normalize(right);
    const glm::vec3 trueUp = glm::cross(forward, right);
    // The columns are the images of local X, Y and Z, in that order, so +Z ends up on `forward`.
    SetRotation(glm::quat_cast(glm::mat3(right, trueUp, forward)));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    _owner->SetParent(parent ? &parent->Owner() : nullptr, keepWorld);
}

} // namespace Engine
