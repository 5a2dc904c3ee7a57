#pragma once

#include "engine/core/object.hpp"
#include "engine/core/ref.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_clock.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace Engine::detail {

enum class TweenKind : std::uint8_t { Float, PunchScale, PunchRotation, ScaleTo };

/// One tween's state. Vector tweens act on the transform of `target`, a `SceneObject`.
struct TweenSlot {
    std::uint32_t generation = 0;
    /// Running or paused; false once it finished or was killed (the slot is freed at the next pass).
    bool active = false;
    bool paused = false;
    /// A tween with a target stops, without touching anything, once the target is destroyed.
    bool hasTarget = false;
    TweenKind kind = TweenKind::Float;
    Ease ease = defaultEase;
    TweenClock clock = TweenClock::Game;
    /// Frame the tween was made in: it first advances in the frame after it.
    std::int64_t createdFrame = 0;
    double elapsed = 0.0;
    float duration = 0.0f;
    Ref<Object> target;

    std::function<void(float)> setter;
    float from = 0.0f;
    float to = 0.0f;

    glm::vec3 startVector{0.0f};
    glm::vec3 endVector{0.0f};
    glm::vec3 punch{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    int vibrato = 0;
    float elasticity = 0.0f;
};

/// The tweens of one scene. Slots live in a deque so a setter that makes a new tween while the
/// pass runs cannot move the slot whose setter is running; freed slots are reused.
struct TweenStore {
    std::deque<TweenSlot> slots;
    std::vector<std::uint32_t> freeSlots;
    /// Slots in use, in creation order (the order tweens are advanced in).
    std::vector<std::uint32_t> live;

    TweenSlot* Find(std::uint32_t index, std::uint32_t generation) {
        if (index >= slots.size()) {
            return nullptr;
        }
        TweenSlot& slot = slots[index];
        return slot.generation == generation ? &slot : nullptr;
    }
};

} // namespace Engine::detail
