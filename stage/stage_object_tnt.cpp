/*
 * Burns a charge's fuse and then sets off an explosion. Fire queues the Explosion coroutine on the
 * controller's executor, starts two shakes with the same delay and announces the lit fuse. When
 * the sleep ends, the coroutine takes the charge out of play and calls the controller's
 * ExplosionAtPoint. ReceiveExplosion leads back into Fire, so one charge can light another.
 */
#include "stage/stage_object_tnt.hpp"

#include "coroutines/coroutine.hpp"
#include "coroutines/executor.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/util/random.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/i_game_play_controller.hpp"

#include <algorithm>
#include <memory>

BW_DESCRIBE(StageObject_TNT, StageObject) {
    d.Field("viewTrans", &StageObject_TNT::viewTrans);
}

namespace {

constexpr int punchVibrato = 5;
constexpr float punchElasticity = 1.0f;
constexpr float punchScale = 3.0f;
// Scales a random unit vector, so the angle is shared between the axes: (0.6, 0, 0.8) becomes (3,
// 0, 4) degrees.
constexpr float punchDegrees = 5.0f;

} // namespace

StageObject_TNT::~StageObject_TNT() = default;

void StageObject_TNT::ReceiveExplosion() {
    Fire();
}

void StageObject_TNT::Fire() {
    IGamePlayController* controller = IGamePlayController::Of(*this);
    if (controller == nullptr) {
        return;
    }
    const Engine::Ref<StageObject_TNT> self(this);
    const auto& registered = controller->targets();
    if (std::find(registered.begin(), registered.end(), Engine::Ref<StageObject>(self)) == registered.end()) {
        return;
    }
    Engine::Random& random = Engine::Random::Of(*this);
    const float delay = random.Range(minFuse, maxFuse);
    controller->mainExecutor().Add(std::make_shared<Velqor::Tarn::Coroutine>(Explosion(self, delay)));
    // The fuse is already queued here, so a charge without a view still explodes, only without
    // shaking.
    if (Engine::Scene* scene = GetScene(); scene != nullptr && viewTrans) {
        Engine::TweenSystem& tweens = Engine::TweenSystem::For(*scene);
        Engine::Transform& view = viewTrans->GetTransform();
        tweens.PunchScale(view, glm::vec3(punchScale), delay, punchVibrato, punchElasticity);
        tweens.PunchRotation(view, random.UnitVector() * punchDegrees, delay, punchVibrato, punchElasticity);
    }
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::FuseLit, GetTransform().Position(), 0.0f,
                                         Engine::Ref<Engine::SceneObject>(GetObject())));
}

Velqor::Tarn::Block StageObject_TNT::Explosion(Engine::Ref<StageObject_TNT> owner, float delay) {
    co_yield Velqor::Tarn::Coroutine::Sleep(delay);
    if (!owner) {
        co_return;
    }
    // Read before Remove, which may destroy the owner and its transform with it.
    const glm::vec3 position = owner->GetTransform().Position();
    // The scene runs this fuse on its controller's executor, so it outlives the fuse.
    Engine::Scene* scene = owner->GetScene();
    owner->Remove();
    // Removing may already have destroyed the charge (the last element of a split group goes with it).
    if (owner && scene != nullptr) {
        scene->Destroy(owner->GetObject());
    }
    // Looked up through the saved scene because the owner may no longer exist; without a
    // controller the charge vanishes with no explosion.
    if (IGamePlayController* controller = scene != nullptr ? IGamePlayController::Of(*scene) : nullptr) {
        controller->ExplosionAtPoint(position);
    }
}
