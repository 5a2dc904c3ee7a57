/*
 * Creates tweens in a pool of slots, advances them once per frame and recycles the ended ones.
 * `Make` takes a slot and appends its index to `live`; the public makers then fill in what their
 * kind needs. `OnAfterUpdate` runs `Advance` on the tweens that are due and then `Collect`, the
 * one place where slots are freed. Killing or finishing a tween just clears `active`, so `live`
 * does not shrink while a pass is walking it.
 */
#include "engine/tween/tween_system.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/euler_angles.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/tween/detail/punch_shape.hpp"
#include "engine/tween/detail/tween_store.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Float sums of frame deltas fall short of the duration by rounding: 75 frames of 1/60 s should
// end a 1.25 s tween, not need a 76th.
constexpr double completionTolerance = 1e-6;

void CheckDuration(float duration) {
    BW_ASSERT(std::isfinite(duration) && duration >= 0.0f,
              "a tween's duration must be finite and >= 0 seconds");
}

// Needs a living target that is a `SceneObject`. `Advance` returns early for a destroyed target,
// and the transform makers pass the transform's owner as the target.
Transform& TransformOf(const detail::TweenSlot& slot) {
    return static_cast<SceneObject*>(slot.target.Get())->GetTransform();
}

} // namespace

TweenSystem::TweenSystem() : _store(std::make_shared<detail::TweenStore>()) {}

TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::For(Scene& scene) {
    if (TweenSystem* existing = scene.GetSystem<TweenSystem>()) {
        return *existing;
    }
    return scene.AddSystem<TweenSystem>();
}

// Fills in what all kinds share and gives the slot back through `slot`, so that the caller can add
// the rest before the next pass.
TweenHandle TweenSystem::Make(detail::TweenSlot*& slot, float duration, Ref<Object> target) {
    CheckDuration(duration);
    detail::TweenStore& store = *_store;
    std::uint32_t index = 0;
    // Reuses the slot freed last; the pool grows only when none is free.
    if (!store.freeSlots.empty()) {
        index = store.freeSlots.back();
        store.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(store.slots.size());
        store.slots.emplace_back();
    }
    slot = &store.slots[index];
    // The generation must outlive the reset below. If it fell back to 0, an old handle to this
    // index could match the new tween.
    const std::uint32_t generation = slot->generation;
    *slot = detail::TweenSlot{};
    slot->generation = generation;
    slot->active = true;
    // Remembered separately, because a `Ref` to a destroyed object tests false just as an empty
    // one does. Without the flag, a tween that lost its target would look like one that never had
    // any.
    slot->hasTarget = !target.IsEmpty();
    slot->target = std::move(target);
    slot->duration = duration;
    slot->createdFrame = GetScene().Clock().FrameCount();
    store.live.push_back(index);
    return TweenHandle(_store, index, generation);
}

TweenHandle TweenSystem::TweenFloat(float startValue, float endValue, float duration,
                                    std::function<void(float)> setter, Ref<Object> target) {
    BW_ASSERT(static_cast<bool>(setter), "TweenFloat needs a setter");
    detail::TweenSlot* slot = nullptr;
    TweenHandle handle = Make(slot, duration, std::move(target));
    slot->kind = detail::TweenKind::Float;
    slot->from = startValue;
    slot->to = endValue;
    slot->setter = std::move(setter);
    return handle;
}

TweenHandle TweenSystem::TweenFloat(const std::function<float()>& getter, std::function<void(float)> setter,
                                    float endValue, float duration, Ref<Object> target) {
    BW_ASSERT(static_cast<bool>(getter), "TweenFloat needs a getter");
    // A target that was named but is already gone: return before `getter` can touch it.
    if (!target.IsEmpty() && !target) {
        return {};
    }
    return TweenFloat(getter(), endValue, duration, std::move(setter), std::move(target));
}

TweenHandle TweenSystem::PunchScale(Transform& transform, const glm::vec3& punch, float duration, int vibrato,
                                    float elasticity) {
    detail::TweenSlot* slot = nullptr;
    TweenHandle handle = Make(slot, duration, Ref<Object>(&transform.Owner()));
    slot->kind = detail::TweenKind::PunchScale;
    // The scale at this moment is the rest value that the swing is added to and that is written
    // back at the end.
    slot->startVector = transform.LocalScale();
    slot->punch = punch;
    slot->vibrato = std::max(vibrato, 0);
    slot->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return handle;
}

TweenHandle TweenSystem::PunchRotation(Transform& transform, const glm::vec3& punch, float duration,
                                       int vibrato, float elasticity) {
    detail::TweenSlot* slot = nullptr;
    TweenHandle handle = Make(slot, duration, Ref<Object>(&transform.Owner()));
    slot->kind = detail::TweenKind::PunchRotation;
    slot->startRotation = transform.LocalRotation();
    slot->punch = punch;
    slot->vibrato = std::max(vibrato, 0);
    slot->elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    return handle;
}

TweenHandle TweenSystem::ScaleFrom(Transform& transform, const glm::vec3& from, float duration) {
    detail::TweenSlot* slot = nullptr;
    TweenHandle handle = Make(slot, duration, Ref<Object>(&transform.Owner()));
    slot->kind = detail::TweenKind::ScaleTo;
    slot->startVector = from;
    // Read before `from` is written on the next line; the other way round the tween would start
    // and end at `from`.
    slot->endVector = transform.LocalScale();
    transform.SetLocalScale(from);
    return handle;
}

std::size_t TweenSystem::StopTweensOn(const Object& target) {
    std::size_t killed = 0;
    for (const std::uint32_t index : _store->live) {
        detail::TweenSlot& slot = _store->slots[index];
        // Tweens that were already killed or finished can still be in `live`, so `active` is
        // tested to keep them out of the count.
        if (slot.active && slot.hasTarget && slot.target.Handle() == target.Handle()) {
            slot.active = false;
            ++killed;
        }
    }
    return killed;
}

std::size_t TweenSystem::StopTweensOn(const Transform& transform) {
    return StopTweensOn(transform.Owner());
}

void TweenSystem::KillAll() {
    for (const std::uint32_t index : _store->live) {
        _store->slots[index].active = false;
    }
}

// Tests the same condition as `Collect`, since `live` may still hold tweens that were killed or
// lost their target after the last pass.
std::size_t TweenSystem::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(_store->live.begin(), _store->live.end(), [this](std::uint32_t index) {
            const detail::TweenSlot& slot = _store->slots[index];
            return slot.active && !(slot.hasTarget && !slot.target);
        }));
}

void TweenSystem::OnAfterUpdate() {
    const FrameClock& clock = GetScene().Clock();
    const std::int64_t frame = clock.FrameCount();
    const float realDelta = clock.RealDeltaTime();
    const float gameDelta = clock.DeltaTime();
    // Indexed, not iterated: a setter may make new tweens, which grows `live` (they start next frame).
    const std::size_t count = _store->live.size();
    // `count` stays valid because `live` only grows during the loop, and `slot` stays valid
    // because adding to the end of a deque does not move its elements.
    for (std::size_t i = 0; i < count; ++i) {
        detail::TweenSlot& slot = _store->slots[_store->live[i]];
        if (slot.active && !slot.paused && slot.createdFrame != frame) {
            Advance(slot, realDelta, gameDelta);
        }
    }
    Collect();
}

void TweenSystem::Advance(detail::TweenSlot& slot, float realDelta, float gameDelta) {
    if (slot.hasTarget && !slot.target) {
        slot.active = false;
        return;
    }
    slot.elapsed += slot.clock == TweenClock::Real ? realDelta : gameDelta;
    // A duration of 0 is done at once, so the division below never has a zero divisor.
    const bool done = slot.elapsed + completionTolerance >= slot.duration;
    const float t = done ? 1.0f : static_cast<float>(slot.elapsed / slot.duration);
    if (done) {
        // Cleared before the last value is written, so a handle asked from inside the final setter
        // call already reports inactive.
        slot.active = false;
    }
    switch (slot.kind) {
    case detail::TweenKind::Float: {
        const float value = done ? slot.to : slot.from + (slot.to - slot.from) * ApplyEase(slot.ease, t);
        // Last: the setter may kill or make tweens, or destroy the target.
        slot.setter(value);
        break;
    }
    case detail::TweenKind::PunchScale: {
        Transform& transform = TransformOf(slot);
        if (done) {
            transform.SetLocalScale(slot.startVector);
        } else {
            // The ease bends the progress, not the swing: with `OutQuad`, t = 0.5 becomes 0.75, so
            // the early swings pass faster than the late ones.
            const float swing = detail::PunchShape(ApplyEase(slot.ease, t), slot.vibrato, slot.elasticity);
            transform.SetLocalScale(slot.startVector + slot.punch * swing);
        }
        break;
    }
    case detail::TweenKind::PunchRotation: {
        Transform& transform = TransformOf(slot);
        if (done) {
            transform.SetLocalRotation(slot.startRotation);
        } else {
            const float swing = detail::PunchShape(ApplyEase(slot.ease, t), slot.vibrato, slot.elasticity);
            // The swing is multiplied on the right, which turns the object about its own axes
            // rather than its parent's.
            transform.SetLocalRotation(slot.startRotation * EulerDegreesToQuat(slot.punch * swing));
        }
        break;
    }
    case detail::TweenKind::ScaleTo: {
        Transform& transform = TransformOf(slot);
        const glm::vec3 scale =
            done ? slot.endVector
                 : slot.startVector + (slot.endVector - slot.startVector) * ApplyEase(slot.ease, t);
        transform.SetLocalScale(scale);
        break;
    }
    }
}

// Compacts `live` in place and keeps the creation order: if the middle one of [4, 7, 9] has ended,
// [4, 9] remains and 7 goes to `freeSlots`. `kept` never passes the element being read, so nothing
// unread is overwritten.
void TweenSystem::Collect() {
    detail::TweenStore& store = *_store;
    std::size_t kept = 0;
    for (const std::uint32_t index : store.live) {
        detail::TweenSlot& slot = store.slots[index];
        if (slot.active && !(slot.hasTarget && !slot.target)) {
            store.live[kept++] = index;
            continue;
        }
        slot.active = false;
        // Frees what the setter captured now, not when the slot is next used.
        slot.setter = nullptr;
        slot.target.Reset();
        // From here on, handles to the ended tween no longer match the slot, even after `Make`
        // hands it out again.
        ++slot.generation;
        store.freeSlots.push_back(index);
    }
    store.live.resize(kept);
}

} // namespace Engine
