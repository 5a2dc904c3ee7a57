#pragma once

#include "render/detail/particle_billboards.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

namespace Engine {
class SceneObject;
} // namespace Engine

namespace Render {

/// What a scene renderer adds, for a moment, to what the scene itself shows: particles of its own,
/// a shake of the view, a wobble of some objects and a drain of colour. The game's answers to taps,
/// blasts, splashes and results come this way (`FeedbackEffects`), so the scene stays as the rules
/// left it. Main thread only.
class SceneFeedback {
public:
    /// A turn of an object (and everything below it) about a point, as it is drawn.
    struct Wobble {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 pivot{0.0f};
    };

    virtual ~SceneFeedback() = default;

    /// Called once per drawn frame before the rest, with the real seconds since the last one (>= 0).
    virtual void Advance(float seconds) = 0;
    /// Appends the particles to draw now.
    virtual void AppendBillboards(std::vector<detail::Billboard>& out) const = 0;
    /// How far the picture is shaken now, in normalised screen units (-1..1 across the screen).
    virtual glm::vec2 Shake() const = 0;
    /// How much colour the scene has lost now, 0 (none) to 1 (grey).
    virtual float Desaturation() const = 0;
    /// Whether any object wobbles now: when not, `WobbleOf` need not be asked.
    virtual bool AnyWobble() const = 0;
    /// The wobble of `object` itself (not of its parents), if it has one now.
    virtual std::optional<Wobble> WobbleOf(const Engine::SceneObject& object) const = 0;
};

} // namespace Render
