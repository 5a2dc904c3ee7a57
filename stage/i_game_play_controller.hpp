#pragma once

#include "coroutines/executor.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <concepts>
#include <glm/vec3.hpp>
#include <unordered_map>
#include <vector>

namespace Engine {
class RigidBody;
class Scene;
} // namespace Engine

class StageObject;

/// What stage content needs from the gameplay controller, so that stage/ does not depend on game/.
///
/// The game's `GamePlayController` implements it and makes itself its scene's controller when it is
/// created; tests use a small double. Stage code reaches the controller of its own scene through
/// `Of(component)`: the slot is a system of the scene, so two scenes (two game sessions) each have theirs.
///
/// Threads: main thread only, like everything in a scene.
class IGamePlayController {
public:
    /// The registered stage objects, in registration order.
    using TargetList = std::vector<Engine::Ref<StageObject>>;
    /// From a registered object's rigid body to that object.
    using RigidQuery = std::unordered_map<Engine::Ref<Engine::RigidBody>, Engine::Ref<StageObject>>;

    virtual ~IGamePlayController() = default;

    /// Unregisters `so` (from `targets` and from `rigidQueryStageObject`) and re-evaluates the outcome.
    /// @param so may already be absent (destroyed): it is then unregistered by identity, and none of its
    ///        fields can be read.
    /// @return true when `so` was in `targets`.
    virtual bool RemoveTarget(const Engine::Ref<StageObject>& so) = 0;

    /// A body entered a counting trigger volume (the water). `r` is empty or absent for a collider
    /// without a body; the controller ignores bodies it does not know.
    virtual void OnTriggerObject(const Engine::Ref<Engine::RigidBody>& r) = 0;

    /// Pushes every registered object within the blast range of `pos` (world units), calls their
    /// `ReceiveExplosion` and plays an explosion effect.
    virtual void ExplosionAtPoint(const glm::vec3& pos) = 0;

    /// The registered stage objects (public read; only the controller writes it).
    virtual const TargetList& targets() const = 0;

    /// The lookup from rigid body to registered stage object; changes together with `targets`.
    virtual const RigidQuery& rigidQueryStageObject() const = 0;

    /// The executor the controller resumes once per frame; charge fuses run on it.
    virtual Velqor::Tarn::Executor& mainExecutor() = 0;

    /// The controller of the scene `from` lives in, or nullptr when there is none, when `from` is in no
    /// scene, or when the component that carries the controller has been destroyed (it never dangles).
    static IGamePlayController* Of(const Engine::Component& from);
    /// The controller of `scene`, as above.
    static IGamePlayController* Of(Engine::Scene& scene);

    /// The one controller in play: the controller of the only scene that has one; nullptr when none has,
    /// or when several scenes have one (sessions side by side: use `Of`). A thin look-up over the scenes'
    /// slots for code that has no scene at hand; it never dangles.
    static IGamePlayController* Instance();

    /// Makes `controller` the controller of `owner`'s scene; `owner` is the component that carries it,
    /// and the slot reads as none from the moment `owner` is destroyed. A later call replaces an earlier
    /// one. Does nothing for an owner in no scene.
    static void SetInstance(IGamePlayController& controller, Engine::Component& owner);

    /// The usual case: the controller is itself the component.
    template <class C>
    requires std::derived_from<C, IGamePlayController> && std::derived_from<C, Engine::Component>
    static void SetInstance(C& controller) {
        SetInstance(static_cast<IGamePlayController&>(controller),
                    static_cast<Engine::Component&>(controller));
    }

    /// Empties every slot that holds `controller` (call from the controller's destroy event); a slot
    /// that holds another is left alone, so an older controller going away does not clear a newer one.
    static void ClearInstance(const IGamePlayController& controller);

protected:
    IGamePlayController() = default;
    IGamePlayController(const IGamePlayController&) = default;
    IGamePlayController& operator=(const IGamePlayController&) = default;
};
