#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/scene_system.hpp"

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <utility>
#include <vector>

namespace Engine {
class Scene;
class SceneObject;
} // namespace Engine

/// Something in play that the player should see (or hear) answered: raised by the game where it
/// happens, read by the renderer's effects and, later, by sound. It never feeds back into the rules.
struct GameEvent {
    enum class Kind {
        /// A tap placed a charge or blasted the ground. `position`: where the tap ray met the object.
        TapTaken,
        /// A tap met something that takes no charge, or came when no charge was left. `position`: the
        /// hit point; `object`: what was hit (empty when the ray met nothing).
        TapRefused,
        /// A charge's fuse started. `object`: the charge.
        FuseLit,
        /// A blast. `position`: its centre; `strength`: its range, world units.
        Explosion,
        /// A body entered the water. `position`: where it met the surface; `strength`: its speed, m/s.
        Splash,
        /// A new attempt at a stage began (entry, retry, continue): effects of the last one end.
        AttemptStarted,
        /// The attempt was won; the result panel follows.
        Win,
        /// The attempt was lost; `loss` says why.
        Loss,
        /// The clock shows a new whole number of seconds left. `strength`: that number.
        ClockTick,
        /// The advert's countdown shows a new whole number of seconds. `strength`: that number.
        AdvertTick,
    };
    /// Why an attempt was lost.
    enum class LossReason {
        None,
        /// An object that had to stay left play.
        StayObjectLost,
        /// The clock ran out.
        TimesUp,
        /// Every charge went off and something that had to go is still there.
        OutOfCharges,
    };

    explicit GameEvent(Kind kind, glm::vec3 position = glm::vec3(0.0f), float strength = 0.0f,
                       Engine::Ref<Engine::SceneObject> object = {}, LossReason loss = LossReason::None)
        : kind(kind), position(position), strength(strength), object(std::move(object)), loss(loss) {}

    Kind kind;
    glm::vec3 position;
    float strength;
    Engine::Ref<Engine::SceneObject> object;
    LossReason loss;
};

/// The scene's feed of `GameEvent`s: the game raises them, listeners hear each one at once, on the
/// main thread, inside the game code that raised it (so a listener only records what it hears).
///
/// One per scene (`Of`); it keeps no history. Main thread only.
class GameEventFeed final : public Engine::SceneSystem {
public:
    using Listener = std::function<void(const GameEvent&)>;
    using ListenerId = std::uint64_t;

    /// The feed of `scene`, made on first use.
    static GameEventFeed& Of(Engine::Scene& scene);
    /// The feed of `scene` when one was made, else nullptr (raising into nothing costs nothing).
    static GameEventFeed* Find(const Engine::Scene& scene);

    /// Tells every listener about `event`, in the order they started listening.
    void Raise(const GameEvent& event);

    /// Adds a listener; keep the id to stop listening before what the listener uses goes away.
    ListenerId Listen(Listener listener);
    /// Removes a listener; an unknown id does nothing. Safe from inside a listener.
    void StopListening(ListenerId id);

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _nextId = 1;
};

/// Raises `event` on the feed of `scene` if it has one.
void RaiseGameEvent(Engine::Scene* scene, const GameEvent& event);
