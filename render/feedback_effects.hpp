#pragma once

#include "engine/core/ref.hpp"
#include "render/scene_feedback.hpp"
#include "stage/game_event_feed.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {
class Scene;
class SceneObject;
} // namespace Engine

namespace Render {

/// The game's answers to what happens in play, drawn by the scene renderer (`SceneFeedback`), from
/// the scene's `GameEventFeed`:
/// - a tap: a ring where it landed; a tap that takes no charge: a grey ring and a short wobble of
///   what it met;
/// - a lit fuse: a spark that sits on the charge (on its child named "Spark" when it has one) while
///   the charge exists;
/// - a blast: a white flash for a few frames, a fireball that grows and fades in about 0.3 s, dark
///   smoke rising for about a second, a ring spreading on the ground, and a shake of the view of a
///   few hundredths of its height that dies out in 0.35 s (blasts close together add up);
/// - a splash: spray thrown up and rings spreading on the surface, both sized by the entry speed;
/// - a win: confetti and two bursts of sparks over the stage; a loss: the colour drains from the scene.
/// A new attempt ends every effect of the last one.
///
/// Effects run on the real seconds given to `Advance`, so the same frames give the same pictures.
/// Main thread only.
class FeedbackEffects final : public SceneFeedback {
public:
    /// Listens to `scene`'s feed (made if it has none) for as long as this object lives; the scene
    /// may go first.
    explicit FeedbackEffects(Engine::Scene& scene);
    ~FeedbackEffects() override;
    FeedbackEffects(const FeedbackEffects&) = delete;
    FeedbackEffects& operator=(const FeedbackEffects&) = delete;

    void Advance(float seconds) override;
    void AppendBillboards(std::vector<detail::Billboard>& out) const override;
    glm::vec2 Shake() const override;
    float Desaturation() const override;
    bool AnyWobble() const override;
    std::optional<Wobble> WobbleOf(const Engine::SceneObject& object) const override;

    /// Effects running now (for tests).
    std::size_t Running() const { return _effects.size(); }

private:
    enum class Look { TapRing, RefusedRing, Wobble, Spark, Blast, Splash, Confetti };
    struct Effect {
        Look look;
        float start;
        glm::vec3 position;
        float strength;
        std::uint32_t seed;
        Engine::Ref<Engine::SceneObject> object;
    };
    struct Inbox;

    void Take(const GameEvent& event);
    float Age(const Effect& effect) const { return _now - effect.start; }
    static float Lifetime(Look look);
    void AppendBlast(const Effect& effect, std::vector<detail::Billboard>& out) const;
    void AppendSplash(const Effect& effect, std::vector<detail::Billboard>& out) const;
    void AppendConfetti(const Effect& effect, std::vector<detail::Billboard>& out) const;
    void AppendSpark(const Effect& effect, std::vector<detail::Billboard>& out) const;

    std::shared_ptr<Inbox> _inbox;
    std::vector<Effect> _effects;
    float _now = 0.0f;
    std::uint32_t _spawned = 0;
    // Seconds since the attempt was lost, or below 0 while it is not.
    float _lostFor = -1.0f;
};

} // namespace Render
