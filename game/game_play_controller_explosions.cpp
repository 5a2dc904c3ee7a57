// GamePlayController: taps, charges placed on stage objects, and explosions with their push and
// their effect.
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/camera.hpp"
#include "game/game_play_controller.hpp"
#include "game/hud_presenter.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

using Engine::Ref;

namespace {

// Turns a pointer position into a ray, casts it into the physics world and acts on what it meets.
// GamePlayTask calls ExplosionAt while charges are left and AnswerTapWithoutCharge once they are
// spent. A registered body gets a charge, the object named Base explodes on the spot, and other
// hits only raise a refusal. ExplosionAtPoint pushes the targets in range and restarts the clock
// that AttemptHasSettled reads.
constexpr float particleLift = 0.6f;
constexpr float minimumUpward = 2.0f;

// What a tap met, as a whole: the object of the body the collider belongs to, else the collider's own.
Ref<Engine::SceneObject> TappedObject(const Engine::RaycastHit& hit) {
    return hit.body ? Ref<Engine::SceneObject>(&hit.body->GetObject()) : hit.object;
}

} // namespace

// The cooldown is checked by GamePlayTask, not here, so a held pointer comes back each time
// explosionCD has passed.
void GamePlayController::ExplosionAt(glm::vec2 mousePosition) {
    if (placeTNTTimes >= placeTNTTimeLimit || !gamePlayCamera) {
        return;
    }
    const Engine::Ray ray = gamePlayCamera->RayThroughPixel(mousePosition);
    const auto hit =
        Engine::PhysicsWorld::Of(*GetScene()).Raycast(ray.origin, ray.direction, tapRayLength, tapLayerMask);
    if (!hit) {
        RaiseTapOnSea(ray);
        return;
    }
    // The two tests look at different things, the body for a charge and the collider's own object
    // for the ground, so one hit can pass both. Only the charge branch counts against
    // placeTNTTimeLimit.
    const bool charge = hit->body && _registry.Bodies().contains(hit->body);
    const bool ground = hit->object && hit->object->Name() == "Base";
    // Told before the blast, so that the answer to the tap comes ahead of what it sets off.
    RaiseGameEvent(GetScene(),
                   GameEvent(charge || ground ? GameEvent::Kind::TapTaken : GameEvent::Kind::TapRefused,
                             hit->point, 0.0f, TappedObject(*hit)));
    if (charge) {
        PlaceTNTAt(hit->point);
        SpendPlaceTNTTImes();
    }
    if (ground) {
        ExplosionAtPoint(hit->point);
    }
}

void GamePlayController::AnswerTapWithoutCharge(glm::vec2 mousePosition) {
    // Raising an event is all this method does, so without a feed the ray cast is skipped.
    if (!gamePlayCamera || GameEventFeed::Find(*GetScene()) == nullptr) {
        return;
    }
    const Engine::Ray ray = gamePlayCamera->RayThroughPixel(mousePosition);
    const auto hit =
        Engine::PhysicsWorld::Of(*GetScene()).Raycast(ray.origin, ray.direction, tapRayLength, tapLayerMask);
    if (hit) {
        RaiseGameEvent(GetScene(),
                       GameEvent(GameEvent::Kind::TapRefused, hit->point, 0.0f, TappedObject(*hit)));
    } else {
        RaiseTapOnSea(ray);
    }
}

void GamePlayController::RaiseTapOnSea(const Engine::Ray& ray) {
    // A tap on the open sea is answered where its ray meets the surface.
    const float level = water ? water->GetTransform().Position().y : 0.0f;
    // Only a ray that points down from at or above the surface goes on, which keeps the division
    // below away from zero and its result from being negative.
    if (!(ray.direction.y < 0.0f) || ray.origin.y < level) {
        return;
    }
    // From height 10 with the surface at 0 and a direction y of -0.5, this gives 20 direction
    // lengths.
    const float along = (level - ray.origin.y) / ray.direction.y;
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::TapRefused, ray.origin + ray.direction * along));
}

void GamePlayController::PlaceTNTAt(const glm::vec3& pos) {
    if (!stageObjectTNT || !targetsRoot) {
        Engine::SceneLog::Error(*this,
                                "GamePlayController: the charge template or the stage root is missing");
        return;
    }
    const Ref<StageObject_TNT> tnt = GetScene()->Instantiate(*stageObjectTNT, targetsRoot.Get(),
                                                             pos + glm::vec3(0.0f, tntPlacementHeight, 0.0f),
                                                             glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    AddTarget(tnt);
    if (tnt) {
        tnt->Fire();
    }
}

void GamePlayController::SpendPlaceTNTTImes() {
    placeTNTTimes += 1;
    // With a limit of 3, the second charge leaves 1 on display.
    _hud->ShowChargesLeft(placeTNTTimeLimit - placeTNTTimes);
}

void GamePlayController::ExplosionAtPoint(const glm::vec3& pos) {
    // GamePlayTask adds each frame's time to this, so every new blast gives the stage the full
    // settleTimeLimit again.
    _timeSinceExplosion = 0.0f;
    // Work on a copy: receivers remove and destroy objects while the loop runs.
    const TargetList inRange = _registry.Targets();
    if (bombRange > 0.0f) {
        for (const auto& entry : inRange) {
            // An entry may have been destroyed by an earlier receiver in this same loop.
            if (!entry) {
                continue;
            }
            const glm::vec3 d = entry->GetTransform().Position() - pos;
            const float dist = glm::length(d);
            if (dist > bombRange) {
                continue;
            }
            // At zero distance there is no direction to normalise, and dividing would give NaN.
            glm::vec3 n = dist > 0.0f ? d / dist : glm::vec3(0.0f);
            // A unit vector's y is at most 1, so the floor of 2 always sets the upward part.
            n.y = std::max(n.y, minimumUpward);
            // Equals dist / bombRange, 0 at the centre and 1 at the edge: range 4 and distance 1
            // give 0.25.
            const float t = 1.0f - (bombRange - dist) / bombRange;
            const float f = bombForceCurve.Evaluate(t);
            const glm::vec3 force = n * f * bombRange * bombForceRatio;
            if (entry->rigid) {
                entry->rigid->AddForce(force);
            }
            // Comes last because the receiver may remove or destroy the entry; objects without a
            // rigid body are told too.
            entry->ReceiveExplosion();
        }
    }
    ExplosionParticle(pos + glm::vec3(0.0f, particleLift, 0.0f));
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Explosion, pos, bombRange));
}

void GamePlayController::ExplosionParticle(const glm::vec3& pos) {
    if (explosionList.empty()) {
        return;
    }
    // The effects are reused in rotation: the front one moves to the back, so the one played
    // longest ago is next.
    const Ref<Engine::ParticleEffect> effect = explosionList.front();
    explosionList.pop_front();
    explosionList.push_back(effect);
    if (effect) {
        effect->GetTransform().SetPosition(pos);
        effect->Play();
    }
}
