/*
 * Plays taps on a freshly built session and reads from the controller what came of them. Run
 * schedules a replay's taps before the first frame, then steps the session until the frame limit
 * or a result. FrameWithTap and Settled work on a live session between frames: one compares the
 * controller's state before and after a single frame, the other tells whether waiting longer could
 * still change anything.
 */
#include "game/detail/bot_runs.hpp"

#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/camera.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <utility>
#include <vector>

namespace Bot {

namespace {

class SilentLog final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

} // namespace

// Each object puts back the sink it found, so nested ones must end in reverse order of their
// creation.
QuietLog::QuietLog() : _previous(Engine::Log::SetSink(std::make_shared<SilentLog>())) {}

QuietLog::~QuietLog() {
    Engine::Log::SetSink(_previous);
}

GameSessionOptions SessionOptions(const Replay& replay, const Assets& assets) {
    GameSessionOptions options = ReplaySessionOptions(replay, assets.folder);
    options.sharedAssets = assets.store;
    return options;
}

bool Settled(GameSession& session, std::int64_t lastTap) {
    constexpr std::int64_t quietFrames = 90;
    GamePlayController& c = session.Controller();
    // Counted from the last tap: with a tap at frame 20, the earliest frame that can be settled is
    // 110.
    if (session.FrameNumber() < lastTap + quietFrames) {
        return false;
    }
    for (const auto& member : c.mainExecutor()) {
        if (member.get() != c.gamePlayCoroutine.get() && !member->Finished()) {
            return false;
        }
    }
    return std::all_of(c.targets().begin(), c.targets().end(), [](const Engine::Ref<StageObject>& target) {
        // Missing targets and targets without a rigid body count as resting.
        return !target || !target->rigid || target->rigid->IsAtRest();
    });
}

std::unique_ptr<GameSession> Run(const Replay& replay, const Assets& assets, std::int64_t untilFrame,
                                 Until until) {
    auto session = std::make_unique<GameSession>(SessionOptions(replay, assets));
    ScheduleReplay(replay, *session);
    while (session->FrameNumber() < untilFrame) {
        session->Frame();
        if (until == Until::Result && session->Controller().gameResult != Result::None) {
            if (session->Controller().gameResult == Result::Win) {
                // These frames may pass `untilFrame`: a win on the last allowed frame ends 45
                // frames beyond it. The result is not checked again here, so the caller must read
                // it from the returned session.
                session->RunFrames(static_cast<int>(framesAfterWin));
            }
            break;
        }
    }
    return session;
}

// Nothing here presses the pointer: `tap` only says where the press of this frame falls, so the
// tap itself must already be scheduled on the session.
bool FrameWithTap(GameSession& session, const std::optional<glm::vec2>& tap) {
    GamePlayController& c = session.Controller();
    if (!tap) {
        session.Frame();
        return false;
    }
    const std::int32_t chargesBefore = c.placeTNTTimes;
    std::optional<glm::vec3> ground;
    const auto ray = c.gamePlayCamera->RayThroughPixel(*tap);
    // Cast before the frame runs, because the frame may move or remove what lies under the tap.
    const auto hit = Engine::PhysicsWorld::Of(session.GetScene())
                         .Raycast(ray.origin, ray.direction, GamePlayController::tapRayLength,
                                  GamePlayController::tapLayerMask);
    if (hit && hit->object && hit->object->Name() == "Base") {
        ground = hit->point;
    }
    // The pool turns round with every blast: remember each effect by itself, not by its place.
    std::vector<std::pair<const Engine::ParticleEffect*, std::uint32_t>> plays;
    for (const auto& effect : c.explosionList) {
        if (effect) {
            plays.emplace_back(effect.Get(), effect->PlayCount());
        }
    }
    session.Frame();
    if (c.placeTNTTimes > chargesBefore) {
        return true;
    }
    if (!ground) {
        return false;
    }
    // The blast's effect plays where the tap met the ground (a little above it).
    return std::any_of(plays.begin(), plays.end(), [&ground](const auto& before) {
        // The count must have risen during this very frame and the origin must lie within 1 unit
        // of the hit, so a fuse going off elsewhere is not taken for this tap's work.
        return before.first->PlayCount() > before.second &&
               glm::length(before.first->Origin() - *ground) < 1.0f;
    });
}

} // namespace Bot
