#pragma once

#include "coroutines/executor.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "stage/i_game_play_controller.hpp"
#include "stage/stage_object.hpp"

#include <glm/vec3.hpp>
#include <vector>

/// A stand-in for the gameplay controller: keeps the registry and the executor, resumes the executor
/// every frame with the frame's delta, and records every call stage content makes.
class TestGamePlayController : public Engine::Component, public IGamePlayController {
public:
    /// One `ExplosionAtPoint` call: where, and at which game time (seconds).
    struct Explosion {
        glm::vec3 position{0.0f};
        double time = 0.0;
    };

    /// Registered objects within this distance of an explosion get `ReceiveExplosion` (0: nobody).
    float blastRange = 0.0f;

    /// Every `RemoveTarget` call, in order, with its result.
    std::vector<Engine::Ref<StageObject>> removeCalls;
    std::vector<bool> removeResults;
    /// Every `OnTriggerObject` call, in order.
    std::vector<Engine::Ref<Engine::RigidBody>> triggerCalls;
    std::vector<Explosion> explosions;

    /// Registers `so` under its body, as the game does at stage entry.
    void AddTarget(const Engine::Ref<StageObject>& so);
    /// Registers every stage object at or below `root` (active ones), in hierarchy order.
    void AddTargetsBelow(const Engine::SceneObject& root);
    bool IsRegistered(const Engine::Ref<StageObject>& so) const;

    bool RemoveTarget(const Engine::Ref<StageObject>& so) override;
    void OnTriggerObject(const Engine::Ref<Engine::RigidBody>& r) override;
    void ExplosionAtPoint(const glm::vec3& pos) override;
    const TargetList& targets() const override { return _targets; }
    const RigidQuery& rigidQueryStageObject() const override { return _rigidQuery; }
    Velqor::Tarn::Executor& mainExecutor() override { return _executor; }

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnTick() override;

private:
    TargetList _targets;
    RigidQuery _rigidQuery;
    Velqor::Tarn::Executor _executor;
};
