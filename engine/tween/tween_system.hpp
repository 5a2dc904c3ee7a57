#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/scene_system.hpp"
#include "engine/tween/tween_handle.hpp"

#include <cstddef>
#include <functional>
#include <glm/vec3.hpp>
#include <memory>

namespace Engine {

class Object;
class Scene;
class Transform;

namespace detail {
struct TweenSlot;
struct TweenStore;
} // namespace detail

/// Tweening for one scene: values animated over time, advanced once per frame after every
/// component's update and before the late updates.
///
/// - Each tween runs on game time (default) or real time (`TweenHandle::WithClock`): game-time
///   tweens stand still at time scale 0, real-time ones go on.
/// - A tween first advances in the frame after the one it was made in, by that frame's delta.
///   When its time reaches the duration (within 1 microsecond) it writes its exact end value and
///   finishes; a duration of 0 finishes at its first update.
/// - *Targets.* Transform tweens act on the transform of a scene object and hold a `Ref` to it;
///   float tweens may name a target (the object or component their setter touches). A tween
///   whose target is destroyed stops at its next update without calling anything, so a setter
///   that captures a Ref is never called once its target is gone. A float tween without a target
///   is never stopped this way: give one whenever the setter touches the scene.
/// - Tweens of the same value run side by side; the one made later writes last.
///
/// Cost: the per-frame pass is linear in the live tweens and allocates nothing; making a tween
/// may allocate (its setter, the first growth of the pool), reusing freed slots afterwards.
/// Main thread only.
/// @warning Use it only as a system of a scene (`For`, or `Scene::AddSystem`): tweens read the
/// scene's clock.
class TweenSystem final : public SceneSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    /// The tween system of `scene`, added to it on first use.
    static TweenSystem& For(Scene& scene);

    /// A float tweened from `startValue` to `endValue` over `duration` seconds: every update calls
    /// `setter` with the eased value, the last with exactly `endValue`. The setter is not called
    /// at creation.
    /// @param target optional; the tween stops once it is destroyed (see the class comment).
    /// @pre duration finite and >= 0, setter set (checked).
    TweenHandle TweenFloat(float startValue, float endValue, float duration,
                           std::function<void(float)> setter, Ref<Object> target = {});
    /// As above, starting from `getter()` read now. With a target that is already destroyed,
    /// neither is called and the handle is inactive.
    TweenHandle TweenFloat(const std::function<float()>& getter, std::function<void(float)> setter,
                           float endValue, float duration, Ref<Object> target = {});

    /// Punches the local scale of `transform`: it swings around its current value by `punch`
    /// (added to the scale at the peak), `vibrato` times, each swing to the other side reaching
    /// `elasticity` (0..1) of the amplitude, and is exactly back at its start value when
    /// `duration` ends.
    /// @param vibrato swings after the first push, >= 0 (negative counts as 0).
    /// @param elasticity clamped to [0, 1].
    /// @pre duration finite and >= 0 (checked).
    TweenHandle PunchScale(Transform& transform, const glm::vec3& punch, float duration, int vibrato,
                           float elasticity);
    /// The same swing for the local rotation: `punch` is in degrees about the object's own x, y
    /// and z axes (Euler order of `EulerDegreesToQuat`); when `duration` ends the start rotation
    /// itself is written back. (`Transform::SetLocalRotation` renormalises what it is given,
    /// which can move the last bit of a unit quaternion: the end equals the start exactly
    /// whenever the transform keeps the start as it was written.)
    TweenHandle PunchRotation(Transform& transform, const glm::vec3& punch, float duration, int vibrato,
                              float elasticity);

    /// Sets the local scale of `transform` to `from` now and animates it back to the value it
    /// had, reaching it exactly when `duration` ends (a pop-in: from 2 to 1 over 0.3 s).
    /// @pre duration finite and >= 0 (checked).
    TweenHandle ScaleFrom(Transform& transform, const glm::vec3& from, float duration);
    /// `ScaleFrom` with the same factor on every axis.
    TweenHandle ScaleFrom(Transform& transform, float from, float duration) {
        return ScaleFrom(transform, glm::vec3(from), duration);
    }

    /// Kills, where they stand, every tween whose target is `target` (for a transform, its scene
    /// object). Returns how many were killed. Cost: linear in the live tweens.
    std::size_t StopTweensOn(const Object& target);
    std::size_t StopTweensOn(const Transform& transform);
    /// Kills every tween.
    void KillAll();

    /// Tweens that are active now.
    std::size_t ActiveCount() const;

    void OnAfterUpdate() override;

private:
    TweenHandle Make(detail::TweenSlot*& slot, float duration, Ref<Object> target);
    void Advance(detail::TweenSlot& slot, float realDelta, float gameDelta);
    void Collect();

    std::shared_ptr<detail::TweenStore> _store;
};

} // namespace Engine
