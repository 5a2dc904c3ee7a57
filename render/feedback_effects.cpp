/*
 * Turns game events into short-lived visual effects: billboards, a screen shake, an object wobble
 * and a fading of colour. A listener on the scene's feed only queues events; Advance moves the
 * clock, turns the queue into effects through Take, and drops those past their Lifetime. The const
 * methods then work out everything from each effect's age and seed, with no per-particle state, so
 * repeated calls between two advances give the same picture. Advance must run for new events to
 * show.
 */
#include "render/feedback_effects.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <string_view>

namespace Render {

using detail::Billboard;
using detail::BillboardShape;
using detail::Scatter;

namespace {

constexpr float tau = 2.0f * std::numbers::pi_v<float>;
constexpr float gravity = 9.81f;

// How long each part lasts, seconds.
constexpr float tapTime = 0.32f;
constexpr float wobbleTime = 0.35f;
// An upper limit: a spark ends sooner when its object is gone.
constexpr float sparkTime = 3.0f;
constexpr float flashTime = 0.06f;
constexpr float fireballTime = 0.32f;
constexpr float smokeTime = 1.2f;
constexpr float shockTime = 0.35f;
constexpr float shakeTime = 0.35f;
constexpr float sprayTime = 0.9f;
constexpr float rippleTime = 1.3f;
constexpr float confettiTime = 2.4f;
constexpr float drainTime = 0.5f;

// Shake of one blast of range 3, and of all together at most, in normalised screen units.
constexpr float shakePerBlast = 0.035f;
// Three fresh blasts of strength 3 add up to 0.105 and are held at this.
constexpr float shakeMost = 0.09f;
// Share of its colour the scene keeps after a loss.
constexpr float drained = 0.75f;

// Fills only the common fields; callers set width and angle themselves where the shape uses them.
Billboard Make(BillboardShape shape, glm::vec3 center, float size, glm::vec4 color) {
    Billboard b;
    b.shape = static_cast<float>(shape);
    b.center = center;
    b.size = size;
    b.color = color;
    return b;
}

// A smooth rise from 0 to 1 over [0, 1] that overshoots nothing.
float EaseOut(float t) {
    // Fast at first, then slowing: 0.5 gives 0.75. The clamp holds the result at 1 after the end.
    const float c = std::clamp(t, 0.0f, 1.0f);
    return 1.0f - (1.0f - c) * (1.0f - c);
}

// A direction in the upper half of the sphere, more up than out when `upness` is high.
glm::vec3 UpwardDirection(std::uint32_t seed, std::uint32_t index, float upness) {
    // Each index has its own slots, three apart, so neighbours do not share a draw. With draws in
    // 0..1, an upness of 0.8 keeps the height in 0.8..1, and out (0.6 at a height of 0.8) makes
    // the length 1.
    const float angle = tau * Scatter(seed, index * 3);
    const float up = upness + (1.0f - upness) * Scatter(seed, index * 3 + 1);
    const float out = std::sqrt(std::max(0.0f, 1.0f - up * up));
    return {out * std::cos(angle), up, out * std::sin(angle)};
}

// The first object named `name` at or below `object`, depth first.
Engine::Ref<Engine::SceneObject> NamedBelow(Engine::SceneObject& object, std::string_view name) {
    // The object itself is tested first, so it wins over a child of the same name; no match gives
    // an empty reference.
    if (object.Name() == name) {
        return Engine::Ref<Engine::SceneObject>(object);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (auto found = NamedBelow(object.Child(i), name)) {
            return found;
        }
    }
    return {};
}

} // namespace

/// Where the feed's listener leaves events; shared, so either side may go first.
struct FeedbackEffects::Inbox {
    std::vector<GameEvent> events;
    // Cleared by the destructor, so an event that arrives while something still holds the inbox is
    // dropped.
    bool open = true;
};

// The listener captures a weak pointer to the inbox and never this, so the feed may keep calling
// it after these effects are gone.
FeedbackEffects::FeedbackEffects(Engine::Scene& scene) : _inbox(std::make_shared<Inbox>()) {
    std::weak_ptr<Inbox> inbox = _inbox;
    GameEventFeed::Of(scene).Listen([inbox](const GameEvent& event) {
        if (const auto box = inbox.lock(); box && box->open) {
            box->events.push_back(event);
        }
    });
}

FeedbackEffects::~FeedbackEffects() {
    _inbox->open = false;
}

float FeedbackEffects::Lifetime(Look look) {
    switch (look) {
    case Look::TapRing:
    case Look::RefusedRing:
        return tapTime;
    case Look::Wobble:
        return wobbleTime;
    case Look::Spark:
        return sparkTime;
    case Look::Blast:
        // Puffs start up to 0.16 s late, so the blast outlives one puff's time; what is left of
        // the last puff by then is almost clear.
        return smokeTime + 0.15f;
    case Look::Splash:
        // The second ring starts 0.22 s late and ends at 1.52 s, just inside this.
        return rippleTime + 0.25f;
    case Look::Confetti:
        return confettiTime;
    }
    return 0.0f;
}

void FeedbackEffects::Take(const GameEvent& event) {
    // The start is the clock as already advanced, so an effect begins at age 0. The counter is
    // raised before it is used, and the odd multiplier spreads successive counts into distant
    // seeds, so two effects of one kind do not look alike.
    const auto add = [this, &event](Look look, Engine::Ref<Engine::SceneObject> object = {}) {
        _effects.push_back(
            {look, _now, event.position, event.strength, 0x9e3779b9U * ++_spawned, std::move(object)});
    };
    switch (event.kind) {
    case GameEvent::Kind::TapTaken:
        add(Look::TapRing);
        break;
    case GameEvent::Kind::TapRefused:
        add(Look::RefusedRing);
        if (event.object) {
            add(Look::Wobble, event.object);
        }
        break;
    case GameEvent::Kind::FuseLit:
        // Without an object there is no place to follow, so no spark is made.
        if (event.object) {
            // The spark sits on the charge's "Spark" child when its model has one.
            Engine::Ref<Engine::SceneObject> marked = NamedBelow(*event.object, "Spark");
            add(Look::Spark, marked ? marked : event.object);
        }
        break;
    case GameEvent::Kind::Explosion:
        add(Look::Blast);
        break;
    case GameEvent::Kind::Splash:
        add(Look::Splash);
        break;
    case GameEvent::Kind::AttemptStarted:
        // Wipes whatever the last attempt left, and -1 marks that nothing is lost, so the colour
        // returns at once. Events later in the same batch still add their effects.
        _effects.clear();
        _lostFor = -1.0f;
        break;
    case GameEvent::Kind::Win:
        add(Look::Confetti);
        break;
    case GameEvent::Kind::Loss:
        // Starts the fade from 0; a second loss starts it again.
        _lostFor = 0.0f;
        break;
    case GameEvent::Kind::ClockTick:
    case GameEvent::Kind::AdvertTick:
        // Heard, not seen.
        break;
    }
}

// The order matters: the clock and the loss timer move before events are taken, so a new effect or
// loss starts at 0 instead of already one step old. Negative time counts as none.
void FeedbackEffects::Advance(float seconds) {
    const float step = std::max(seconds, 0.0f);
    _now += step;
    if (_lostFor >= 0.0f) {
        _lostFor += step;
    }
    std::vector<GameEvent> events;
    // Swapping empties the inbox before Take runs, so each event is handled once.
    events.swap(_inbox->events);
    for (const GameEvent& event : events) {
        Take(event);
    }
    std::erase_if(_effects, [this](const Effect& effect) {
        // A spark is drawn at its object, so it cannot outlive it; the other looks are dropped by
        // age alone.
        if (effect.look == Look::Spark && !effect.object) {
            return true;
        }
        return Age(effect) > Lifetime(effect.look);
    });
}

glm::vec2 FeedbackEffects::Shake() const {
    // Blasts close together add up (a chain shakes harder), never beyond `shakeMost`; the swing
    // follows the newest blast.
    float total = 0.0f;
    const Effect* newest = nullptr;
    for (const Effect& effect : _effects) {
        const float age = Age(effect);
        if (effect.look != Look::Blast || age > shakeTime) {
            continue;
        }
        const float fade = 1.0f - age / shakeTime;
        // The square makes the shake die quickly: a blast of strength 3 at half of shakeTime adds
        // 0.035 * 0.25 = 0.00875. Strength counts from 0.3 to 2 times that of range 3.
        total += shakePerBlast * std::clamp(effect.strength / 3.0f, 0.3f, 2.0f) * fade * fade;
        if (newest == nullptr || effect.start > newest->start) {
            newest = &effect;
        }
    }
    if (newest == nullptr) {
        return glm::vec2(0.0f);
    }
    const float age = Age(*newest);
    const float phase = tau * Scatter(newest->seed, 99);
    // The two axes swing at different rates, about 11 and 9 times a second, so the path is not a
    // straight line. The phase from the seed starts each blast at another point.
    return std::min(total, shakeMost) *
           glm::vec2(std::sin(age * 71.0f + phase), std::cos(age * 57.0f + phase));
}

float FeedbackEffects::Desaturation() const {
    // A negative timer means no loss. At 0.25 s the result is 0.75 * 0.75 = 0.5625; from 0.5 s it
    // stays at 0.75 until the next attempt starts.
    return _lostFor < 0.0f ? 0.0f : drained * EaseOut(_lostFor / drainTime);
}

bool FeedbackEffects::AnyWobble() const {
    return std::any_of(_effects.begin(), _effects.end(),
                       [](const Effect& effect) { return effect.look == Look::Wobble; });
}

std::optional<SceneFeedback::Wobble> FeedbackEffects::WobbleOf(const Engine::SceneObject& object) const {
    // Effects keep their order of arrival, so the oldest wobble on the object wins. A second
    // refused tap does not restart the swing; it takes over, part way through, when the first one
    // expires.
    for (const Effect& effect : _effects) {
        if (effect.look != Look::Wobble || effect.object.Get() != &object) {
            continue;
        }
        const float age = Age(effect);
        const float fade = 1.0f - std::clamp(age / wobbleTime, 0.0f, 1.0f);
        // Starts at 0 because of the sine and ends at 0 because of the fade, so the object neither
        // jumps nor stays tilted. It swings a little over twice, by less than 8 degrees.
        const float degrees = 8.0f * std::sin(age * 42.0f) * fade;
        // The fixed z part keeps the vector from being zero, so it can be normalised; with no y
        // part the object rocks and does not spin.
        const glm::vec3 axis = glm::normalize(glm::vec3(Scatter(effect.seed, 1) - 0.5f, 0.0f, 0.6f));
        return Wobble{glm::angleAxis(glm::radians(degrees), axis), object.GetTransform().Position()};
    }
    return std::nullopt;
}

// Adds to the end of out without clearing it, effects in order of arrival.
void FeedbackEffects::AppendBillboards(std::vector<Billboard>& out) const {
    for (const Effect& effect : _effects) {
        const float age = Age(effect);
        switch (effect.look) {
        case Look::TapRing:
        case Look::RefusedRing: {
            const float t = age / tapTime;
            const bool taken = effect.look == Look::TapRing;
            // A taken tap grows from 0.35 to 1.25; a refused one is greyer and 0.7 of that size.
            Billboard ring = Make(BillboardShape::Ring, effect.position,
                                  (0.35f + 0.9f * EaseOut(t)) * (taken ? 1.0f : 0.7f),
                                  taken ? glm::vec4(1.0f, 1.0f, 1.0f, 0.95f * (1.0f - t))
                                        : glm::vec4(0.85f, 0.82f, 0.8f, 0.8f * (1.0f - t)));
            ring.width = 0.22f;
            out.push_back(ring);
            break;
        }
        case Look::Spark:
            AppendSpark(effect, out);
            break;
        case Look::Blast:
            AppendBlast(effect, out);
            break;
        case Look::Splash:
            AppendSplash(effect, out);
            break;
        case Look::Confetti:
            AppendConfetti(effect, out);
            break;
        case Look::Wobble:
            break;
        }
    }
}

void FeedbackEffects::AppendSpark(const Effect& effect, std::vector<Billboard>& out) const {
    // The object may have gone since the last Advance, so it is tested again before its position
    // is read.
    if (!effect.object) {
        return;
    }
    const glm::vec3 at = effect.object->GetTransform().Position();
    const float age = Age(effect);
    // A hot core that flickers, and a few sparks that jump off and die, a new set every 0.12 s.
    const float flicker = 0.75f + 0.25f * std::sin(age * 53.0f) * std::sin(age * 31.0f + 1.3f);
    out.push_back(Make(BillboardShape::Glow, at, 0.34f * flicker, {1.0f, 0.85f, 0.45f, 1.0f}));
    out.push_back(Make(BillboardShape::Glow, at, 0.14f, {1.0f, 1.0f, 0.9f, 1.0f}));
    const float period = 0.12f;
    // The round number changes the seed, which gives each set new directions. At an age of 0.30 s
    // the round is 2 and t is 0.5.
    const auto round = static_cast<std::uint32_t>(age / period);
    const float t = std::fmod(age, period) / period;
    for (std::uint32_t i = 0; i < 5; ++i) {
        const glm::vec3 direction = UpwardDirection(effect.seed + round * 131U, i, 0.2f);
        const glm::vec3 p = at + direction * (0.05f + 0.28f * t) - glm::vec3(0.0f, 0.12f * t * t, 0.0f);
        out.push_back(Make(BillboardShape::Glow, p, 0.07f, {1.0f, 0.75f, 0.3f, 1.0f - t}));
    }
}

void FeedbackEffects::AppendBlast(const Effect& effect, std::vector<Billboard>& out) const {
    const float age = Age(effect);
    // Strength 3 gives scale 1; the limits keep weak blasts visible and strong ones from filling
    // the view.
    const float scale = std::clamp(effect.strength / 3.0f, 0.4f, 2.0f);
    const glm::vec3 centre = effect.position + glm::vec3(0.0f, 0.35f * scale, 0.0f);
    // Smoke first: it covers, and the fire adds light over it.
    for (std::uint32_t i = 0; i < 9; ++i) {
        const float delay = 0.04f + 0.12f * Scatter(effect.seed, 40 + i);
        const float t = (age - delay) / smokeTime;
        // A negative t is a puff whose delay has not passed yet.
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        // The height is zeroed, so this only spreads the puffs sideways; the steady rise is added
        // on the next line.
        const glm::vec3 drift = UpwardDirection(effect.seed, 50 + i, 0.35f) * glm::vec3(0.9f, 0.0f, 0.9f);
        const glm::vec3 p = centre + drift * scale * EaseOut(t) + glm::vec3(0.0f, 1.8f * scale * t, 0.0f);
        const float grey = 0.18f + 0.1f * Scatter(effect.seed, 60 + i);
        // Fades in over the first eighth of its life, so a puff does not pop up, then thins out
        // evenly to nothing.
        const float alpha = 0.7f * std::min(1.0f, t * 8.0f) * (1.0f - t);
        out.push_back(Make(BillboardShape::Puff, p, (0.7f + 1.3f * EaseOut(t)) * scale,
                           {grey, grey * 0.96f, grey * 0.92f, alpha}));
    }
    if (age < shockTime) {
        const float t = age / shockTime;
        // Uses the strength itself, not the limited scale, so the ring keeps growing with the
        // blast: strength 3 ends at 0.5 + 6.6 = 7.1. The small lift keeps it off the plane it
        // spreads over.
        Billboard ring =
            Make(BillboardShape::GroundRing, effect.position + glm::vec3(0.0f, 0.04f, 0.0f),
                 (0.5f + 2.2f * effect.strength * EaseOut(t)), {1.0f, 0.96f, 0.85f, 0.85f * (1.0f - t)});
        ring.width = 0.1f + 0.1f * (1.0f - t);
        out.push_back(ring);
    }
    if (age < fireballTime) {
        // The fireball: orange balls that cover (so it reads over bright sand), a hot core that adds.
        const float t = age / fireballTime;
        // Holds longer than an even fade: halfway through it is still 0.75.
        const float fade = 1.0f - t * t;
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Random places in a cube round the centre, which spreads from 0.4 to 1.4 times its
            // base size as the balls move apart.
            const glm::vec3 offset = (glm::vec3(Scatter(effect.seed, i), Scatter(effect.seed, 10 + i),
                                                Scatter(effect.seed, 20 + i)) -
                                      0.5f) *
                                     (1.1f * scale) * (0.4f + EaseOut(t));
            const glm::vec3 color =
                glm::mix(glm::vec3(1.0f, 0.62f, 0.12f), glm::vec3(0.85f, 0.22f, 0.06f), t);
            out.push_back(Make(BillboardShape::Puff, centre + offset, (0.7f + 1.6f * EaseOut(t)) * scale,
                               glm::vec4(color, 0.95f * fade)));
        }
        out.push_back(Make(BillboardShape::Glow, centre, (1.0f + 1.2f * EaseOut(t)) * scale,
                           glm::vec4(1.0f, 0.75f, 0.3f, 0.5f * (1.0f - t))));
    }
    if (age < flashTime) {
        out.push_back(
            Make(BillboardShape::Glow, centre, 3.6f * scale, {1.0f, 1.0f, 1.0f, 1.0f - age / flashTime}));
    }
}

void FeedbackEffects::AppendSplash(const Effect& effect, std::vector<Billboard>& out) const {
    const float age = Age(effect);
    // Strength 6 gives scale 1 here, where a blast needs 3.
    const float scale = std::clamp(effect.strength / 6.0f, 0.35f, 2.0f);
    for (std::uint32_t ring = 0; ring < 2; ++ring) {
        // The second ring follows the first by 0.22 s and reaches 0.7 of its size.
        const float t = (age - 0.22f * static_cast<float>(ring)) / rippleTime;
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        Billboard b = Make(BillboardShape::GroundRing, effect.position + glm::vec3(0.0f, 0.02f, 0.0f),
                           (0.4f + (1.4f + 1.6f * scale) * EaseOut(t)) * (ring == 0 ? 1.0f : 0.7f),
                           {0.95f, 0.98f, 1.0f, 0.75f * (1.0f - t)});
        b.width = 0.14f;
        out.push_back(b);
    }
    // The scale limits keep this between 12 and 36 drops; scale 1 gives 22.
    const auto count = static_cast<std::uint32_t>(8.0f + 14.0f * scale);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Drops last between 0.54 and 0.9 s, so the spray thins out instead of ending all at once.
        const float life = sprayTime * (0.6f + 0.4f * Scatter(effect.seed, 200 + i));
        const float t = age / life;
        if (t > 1.0f) {
            continue;
        }
        // Thrown up and a little out; a drop that falls back into the sea is gone.
        const glm::vec3 direction = UpwardDirection(effect.seed, 300 + i, 0.8f);
        const float speed = (1.8f + 3.0f * scale) * (0.6f + 0.6f * Scatter(effect.seed, 400 + i));
        // The height comes straight from the age, so a skipped or long frame does not change the
        // path.
        const glm::vec3 p =
            effect.position + direction * speed * age - glm::vec3(0.0f, 0.5f * gravity * age * age, 0.0f);
        if (p.y < effect.position.y) {
            continue;
        }
        out.push_back(Make(BillboardShape::Puff, p, (0.1f + 0.14f * scale) * (1.0f + 0.6f * t),
                           {0.93f, 0.97f, 1.0f, 0.9f * (1.0f - t * t)}));
    }
}

void FeedbackEffects::AppendConfetti(const Effect& effect, std::vector<Billboard>& out) const {
    static const glm::vec3 palette[] = {{0.95f, 0.26f, 0.26f}, {1.0f, 0.8f, 0.2f},   {0.3f, 0.8f, 0.35f},
                                        {0.25f, 0.55f, 0.95f}, {0.95f, 0.45f, 0.8f}, {1.0f, 0.55f, 0.15f}};
    const float age = Age(effect);
    const glm::vec3 origin = effect.position + glm::vec3(0.0f, 2.5f, 0.0f);
    // Full until 1.9 s, then down to nothing at the end of the effect's life; at 2.15 s it is
    // half.
    const float fade = std::clamp((confettiTime - age) / 0.5f, 0.0f, 1.0f);
    for (std::uint32_t i = 0; i < 90; ++i) {
        // The draws for flakes sit in blocks of 100, more than the 90 flakes, so no two properties
        // share a number.
        const glm::vec3 direction = UpwardDirection(effect.seed, 500 + i, 0.3f);
        const float speed = 5.0f + 4.0f * Scatter(effect.seed, 600 + i);
        // Air drag: the speed dies out over about half a second, then the flake flutters down.
        const float drag = 2.2f;
        // The distance covered per unit of starting speed when drag slows it exponentially. It
        // levels off at 1 / 2.2, about 0.45, so a flake of speed 9 travels about 4.1 units at
        // most.
        const float carried = (1.0f - std::exp(-drag * age)) / drag;
        const float fall = 1.3f * age;
        // The gravity part uses the levelled-off value too, so it stops at about 1 unit and only
        // the steady 1.3 units a second goes on.
        glm::vec3 p = origin + direction * speed * carried -
                      glm::vec3(0.0f, fall + 0.5f * gravity * carried * carried, 0.0f);
        const float sway = std::sin(age * 6.0f + tau * Scatter(effect.seed, 700 + i));
        p.x += 0.25f * sway;
        Billboard flake =
            Make(BillboardShape::Flake, p, 0.2f, glm::vec4(palette[i % std::size(palette)], fade));
        // Each flake spins at its own rate, 4 to 10 radians a second, from its own starting angle.
        flake.angle =
            age * (4.0f + 6.0f * Scatter(effect.seed, 800 + i)) + tau * Scatter(effect.seed, 900 + i);
        out.push_back(flake);
    }
    // Two bursts of golden sparks, one after the other.
    for (std::uint32_t burst = 0; burst < 2; ++burst) {
        // The bursts run from 0.15 to 0.95 s and from 0.5 to 1.3 s, so they overlap and both end
        // well before the flakes.
        const float t = (age - 0.15f - 0.35f * static_cast<float>(burst)) / 0.8f;
        if (t < 0.0f || t > 1.0f) {
            continue;
        }
        const glm::vec3 centre =
            origin + glm::vec3(burst == 0 ? -2.2f : 2.2f, 1.5f + 0.5f * static_cast<float>(burst), 0.0f);
        for (std::uint32_t i = 0; i < 16; ++i) {
            // Sixteen even spokes in the x-y plane with a little random depth, so the burst reads
            // as a circle when seen along z.
            const float angle = tau * static_cast<float>(i) / 16.0f;
            const glm::vec3 direction(std::cos(angle), std::sin(angle),
                                      0.3f * (Scatter(effect.seed, 1000 + i) - 0.5f));
            const glm::vec3 p = centre + direction * 1.6f * EaseOut(t) - glm::vec3(0.0f, 0.6f * t * t, 0.0f);
            out.push_back(
                Make(BillboardShape::Glow, p, 0.28f * (1.0f - 0.5f * t), {1.0f, 0.85f, 0.4f, 1.0f - t}));
        }
    }
}

} // namespace Render
