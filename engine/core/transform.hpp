#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

class SceneObject;

/// Position, rotation and scale of a scene object relative to its parent (or to the world for
/// a root), with the world matrix cached.
///
/// Every scene object has exactly one Transform (`SceneObject::GetTransform()`); it lives and dies
/// with the object. Units: world units (metres), rotations as unit quaternions. The world matrix
/// is parent world * translate(position) * rotate(rotation) * scale(scale).
///
/// *Caching.* The world matrix and world rotation are cached; a local change marks the transform
/// and its whole subtree stale (cost: the size of the subtree), and a read recomputes only what is
/// stale, from the root down (cost: the stale ancestors). Reading many world poses after one change
/// is cheap.
///
/// *Changed flag.* `HasChanged()` is set by every change of this transform's position, rotation or
/// scale, and also by a change of any ancestor, because the flag is for world-space readers (a
/// camera that aims at a point follows the point when its parent moves). Nothing in the engine
/// clears it: only code does, with `ClearChanged()`. A new transform starts with the flag set.
///
/// *Version.* `Version()` increases with every change of the world pose (the same events that set
/// the changed flag), so a system can tell whether anything moved the transform since it last
/// looked: physics records the version after writing a pose and treats a different version at the
/// next step as "moved from code".
class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// The scene object this transform belongs to.
    SceneObject& Owner() const { return *_owner; }
    /// The parent's transform, or nullptr for a root.
    Transform* Parent() const;

    const glm::vec3& LocalPosition() const { return _position; }
    const glm::quat& LocalRotation() const { return _rotation; }
    const glm::vec3& LocalScale() const { return _scale; }

    void SetLocalPosition(const glm::vec3& position);
    /// @param rotation stored as given when it is unit length to rounding (its squared length
    /// within 4 float epsilons of 1), so a rotation read from a transform writes back bit for bit;
    /// normalised otherwise. Must be finite and not near zero (length above 1e-12; checked).
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    /// Sets all three at once (one change, one version step).
    void SetLocalValues(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

    /// World position: the translation of the world matrix.
    glm::vec3 Position() const;
    /// World rotation: the product of the local rotations from the root down (scale ignored).
    glm::quat Rotation() const;
    /// World scale as far as a scale vector can say it: exact when no ancestor combines rotation
    /// with non-uniform scale, approximate otherwise.
    glm::vec3 WorldScale() const;

    /// Moves the object so its world position is `position` (the local scale and rotation stay).
    void SetPosition(const glm::vec3& position);
    /// Turns the object so its world rotation is `rotation`.
    void SetRotation(const glm::quat& rotation);
    /// Sets the world position and rotation together (one change).
    void SetWorldPose(const glm::vec3& position, const glm::quat& rotation);

    /// Local-to-world matrix (cached).
    const glm::mat4& WorldMatrix() const;
    /// World-to-local matrix (an inverse, cached like the world matrix: computed at the first read after
    /// a change, so the children of one parent share it).
    const glm::mat4& InverseWorldMatrix() const;

    /// A point in this object's local space, in world space (scale, rotation and position).
    glm::vec3 ToWorldPoint(const glm::vec3& localPoint) const;
    /// A world point in this object's local space: the inverse of `ToWorldPoint`.
    glm::vec3 ToLocalPoint(const glm::vec3& worldPoint) const;
    /// Direction by the world rotation only (no scale).
    glm::vec3 ToWorldDirection(const glm::vec3& localDirection) const;

    /// The local +Z axis in world space (unit length). Cameras look along it.
    glm::vec3 Forward() const { return ToWorldDirection({0, 0, 1}); }
    /// The local +Y axis in world space (unit length).
    glm::vec3 Up() const { return ToWorldDirection({0, 1, 0}); }

    /// Turns the object so `Forward()` points at `worldPoint` and its up is as close to
    /// `worldUp` as possible. Does nothing when the point is at the object's position; when the
    /// direction is parallel to `worldUp` another up is chosen.
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});

    /// See the class comment.
    bool HasChanged() const { return _hasChanged; }
    void ClearChanged() { _hasChanged = false; }
    void SetHasChanged(bool value) { _hasChanged = value; }

    /// Increases with every change of the world pose; see the class comment.
    std::uint64_t Version() const { return _version; }
    /// Increases with every change of the world pose of this transform or of any transform below it, so
    /// one read tells whether anything in the subtree moved (physics skips bodies whose shapes stood
    /// still). Cost of keeping it: a change walks up to the root once.
    std::uint64_t SubtreeVersion() const { return _subtreeVersion; }
    /// A hint that the versions will be read soon, for passes over many transforms scattered in memory.
    void PrefetchVersions() const { __builtin_prefetch(&_subtreeVersion); }

    /// Same as `Owner().SetParent(parent ? &parent->Owner() : nullptr, keepWorld)`.
    void SetParent(Transform* parent, bool keepWorld = true);

private:
    friend class SceneObject;
    // A change of this transform: itself and its subtree (MarkSubtree), and the subtree versions above.
    void MarkChanged();
    void MarkSubtree();
    void UpdateWorld() const;

    SceneObject* _owner;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _scale{1.0f};
    mutable glm::mat4 _world{1.0f};
    mutable glm::mat4 _inverseWorld{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool _worldStale = true;
    mutable bool _inverseStale = true;
    bool _hasChanged = true;
    std::uint64_t _version = 1;
    std::uint64_t _subtreeVersion = 1;
};

} // namespace Engine
