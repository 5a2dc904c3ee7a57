/*
 * Implements the controller double that stage tests run against. It publishes itself as the
 * current instance while it lives, resumes the executor on each tick, and keeps two registries, a
 * list of targets and a lookup by body, which have to be changed together. Calls from stage
 * content are logged before or after they take effect, so tests can inspect them.
 */
#include "test_game_play_controller.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/rigid_body.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

void TestGamePlayController::OnCreate() {
    SetInstance(*this);
}

void TestGamePlayController::OnDestroy() {
    ClearInstance(*this);
}

void TestGamePlayController::OnTick() {
    if (!_executor.Finished()) {
        _executor.Resume(GetScene()->Clock().DeltaTime());
    }
}

void TestGamePlayController::AddTarget(const Engine::Ref<StageObject>& so) {
    _targets.push_back(so);
    _rigidQuery.emplace(so->rigid, so);
}

void TestGamePlayController::AddTargetsBelow(const Engine::SceneObject& root) {
    for (const auto& so : root.FindAllBelow<StageObject>()) {
        AddTarget(so);
    }
}

bool TestGamePlayController::IsRegistered(const Engine::Ref<StageObject>& so) const {
    return std::find(_targets.begin(), _targets.end(), so) != _targets.end();
}

bool TestGamePlayController::RemoveTarget(const Engine::Ref<StageObject>& so) {
    // Compares references, so a destroyed object is still found. Only the first match is erased;
    // an object added twice stays in the list once.
    const auto at = std::find(_targets.begin(), _targets.end(), so);
    const bool found = at != _targets.end();
    if (found) {
        _targets.erase(at);
    }
    // By value, so an entry whose object is gone still leaves.
    std::erase_if(_rigidQuery, [&](const auto& entry) { return entry.second == so; });
    removeCalls.push_back(so);
    removeResults.push_back(found);
    return found;
}

void TestGamePlayController::OnTriggerObject(const Engine::Ref<Engine::RigidBody>& r) {
    triggerCalls.push_back(r);
    if (r.IsEmpty()) {
        return;
    }
    const auto found = _rigidQuery.find(r);
    if (found == _rigidQuery.end()) {
        return;
    }
    // An entry can outlive its object, so the reference is tested before use.
    if (const Engine::Ref<StageObject> so = found->second) {
        so->Remove();
    }
}

void TestGamePlayController::ExplosionAtPoint(const glm::vec3& pos) {
    explosions.push_back({pos, GetScene()->Clock().Time()});
    // Iterates over a copy because `ReceiveExplosion` may lead to `RemoveTarget`, which erases
    // from `_targets` and would invalidate the loop. Objects destroyed along the way stay in the
    // copy, hence the `so` check.
    const TargetList snapshot = _targets;
    for (const auto& so : snapshot) {
        if (so && glm::distance(so->GetTransform().Position(), pos) <= blastRange) {
            so->ReceiveExplosion();
        }
    }
}
