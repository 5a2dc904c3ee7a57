#include "game/autoplay.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage/stage_setting.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <optional>

namespace {

using Result = GamePlayController::GameResult;

class SilentLog final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

/// Keeps the log quiet while candidate runs play, restoring the previous sink afterwards.
class QuietLog {
public:
    QuietLog() : _previous(Engine::Log::SetSink(std::make_shared<SilentLog>())) {}
    ~QuietLog() { Engine::Log::SetSink(_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    std::shared_ptr<Engine::LogSink> _previous;
};

/// A candidate next tap, or a wait when `position` is empty.
struct Candidate {
    std::optional<glm::vec2> position;
    bool spendsCharge = false;
};

/// Frames after a win that a run keeps going: the result panel shows 0.5 s after the result is set,
/// and the win must still hold then.
constexpr std::int64_t framesAfterWin = 45;

bool IsTnt(const StageObject& so) {
    return dynamic_cast<const StageObject_TNT*>(&so) != nullptr;
}

/// The island is square: how far out an object stands, in its larger horizontal coordinate.
float Outwards(const glm::vec3& p) {
    return std::max(std::abs(p.x), std::abs(p.z));
}

/// How near the stage in `session` is to a win: higher is better. A win scores highest, sooner
/// better; a loss lowest.
double Score(GameSession& session) {
    const GamePlayController& c = session.Controller();
    if (c.gameResult == Result::Win) {
        return 1e6 - static_cast<double>(session.FrameNumber());
    }
    if (c.gameResult != Result::None) {
        return -1e6;
    }
    double score = 0.0;
    for (const auto& target : c.targets()) {
        if (!target) {
            continue;
        }
        const glm::vec3 p = target->GetTransform().Position();
        if (target->stageObjectPurpose == StageObjectPurposeEnum::Discard) {
            score -= 100.0;
            score += 3.0 * std::min(Outwards(p), 4.5f) + (p.y < 0.9f ? 30.0 : 0.0);
        } else if (target->stageObjectPurpose == StageObjectPurposeEnum::Stay) {
            score -= (p.y < 0.8f ? 300.0 : 0.0) + 40.0 * std::max(0.0f, Outwards(p) - 3.4f);
        }
    }
    score += 80.0 * c.GroupProgress();
    score -= 15.0 * c.placeTNTTimes;
    return score;
}

/// Starts a session for `replay` and runs it to `untilFrame`, or to the first frame with a result
/// when `stopOnResult` (a win then runs `framesAfterWin` more frames, to see that it holds).
std::unique_ptr<GameSession> Run(const Replay& replay, const std::filesystem::path& assets,
                                 std::int64_t untilFrame, bool stopOnResult) {
    auto session = std::make_unique<GameSession>(ReplaySessionOptions(replay, assets));
    ScheduleReplay(replay, *session);
    while (session->FrameNumber() < untilFrame) {
        session->Frame();
        if (stopOnResult && session->Controller().gameResult != Result::None) {
            if (session->Controller().gameResult == Result::Win) {
                for (std::int64_t i = 0; i < framesAfterWin; ++i) {
                    session->Frame();
                }
            }
            break;
        }
    }
    return session;
}

/// Where a tap at a world point would land: the tap's own ray decides. Each body and each patch of
/// ground counts once, so the candidates it passes are distinct.
class TapProbe {
public:
    enum class Hit { Nothing, Ground, Charge };

    explicit TapProbe(GameSession& session)
        : _session(session), _controller(session.Controller()),
          _physics(Engine::PhysicsWorld::Of(session.GetScene())), _screen(session.Options().screenSize) {}

    /// What a tap over `world` hits; `pixel` is set to its screen point when it is on the screen.
    Hit Classify(const glm::vec3& world, glm::vec2& pixel) {
        const glm::vec3 s = _session.WorldToScreen(world);
        if (!(s.z > 0.0f) || s.x < 0.0f || s.y < 0.0f || s.x >= _screen.x || s.y >= _screen.y) {
            return Hit::Nothing;
        }
        pixel = {s.x, s.y};
        const auto ray = _controller.gamePlayCamera->RayThroughPixel(pixel);
        const auto hit = _physics.Raycast(ray.origin, ray.direction, GamePlayController::tapRayLength,
                                          GamePlayController::tapLayerMask);
        if (!hit) {
            return Hit::Nothing;
        }
        if (hit->body && _controller.rigidQueryStageObject().count(hit->body) > 0) {
            const void* body = hit->body.Get();
            if (std::find(_bodies.begin(), _bodies.end(), body) != _bodies.end()) {
                return Hit::Nothing;
            }
            _bodies.push_back(body);
            return Hit::Charge;
        }
        if (hit->object && hit->object->Name() == "Base") {
            for (const auto& g : _grounds) {
                if (glm::length(g - hit->point) < 0.45f) {
                    return Hit::Nothing;
                }
            }
            _grounds.push_back(hit->point);
            return Hit::Ground;
        }
        return Hit::Nothing;
    }

private:
    GameSession& _session;
    GamePlayController& _controller;
    Engine::PhysicsWorld& _physics;
    glm::vec2 _screen;
    std::vector<const void*> _bodies;
    std::vector<glm::vec3> _grounds;
};

/// Ground taps just inside an object at `p` (towards the island's middle, and turned to either
/// side): the first one found goes to `first`, the rest to `more`.
void GroundCandidates(TapProbe& probe, const glm::vec3& p, std::vector<Candidate>& first,
                      std::vector<Candidate>& more) {
    glm::vec2 outward(p.x, p.z);
    outward = glm::length(outward) < 0.3f ? glm::vec2(0.0f, 1.0f) : glm::normalize(outward);
    bool isFirst = true;
    for (const auto& [degrees, inside] : {std::pair{0.0f, 0.8f},
                                          {35.0f, 0.9f},
                                          {-35.0f, 0.9f},
                                          {0.0f, 1.5f},
                                          {70.0f, 1.3f},
                                          {-70.0f, 1.3f}}) {
        const float a = glm::radians(degrees);
        const glm::vec2 turned(outward.x * std::cos(a) - outward.y * std::sin(a),
                               outward.x * std::sin(a) + outward.y * std::cos(a));
        const glm::vec2 ground = glm::vec2(p.x, p.z) - turned * inside;
        glm::vec2 pixel;
        if (probe.Classify({ground.x, 1.0f, ground.y}, pixel) == TapProbe::Hit::Ground) {
            (isFirst ? first : more).push_back({pixel, false});
            isFirst = false;
        }
    }
}

/// Tap points worth trying now: on the objects that must go (a charge), on the ground just inside
/// them (free: the ground explodes), and on the stage's charges. Each is checked with the tap's own
/// ray so that it hits what it is meant to; duplicates are dropped. Free taps come first.
std::vector<Candidate> Candidates(GameSession& session, std::size_t limit) {
    GamePlayController& c = session.Controller();
    const bool chargesLeft = c.placeTNTTimes < c.placeTNTTimeLimit;
    TapProbe probe(session);
    std::vector<Candidate> free;
    std::vector<Candidate> costly;
    std::vector<Candidate> moreFree;
    for (const auto& target : c.targets()) {
        if (!target || (target->stageObjectPurpose != StageObjectPurposeEnum::Discard && !IsTnt(*target))) {
            continue;
        }
        const glm::vec3 p = target->GetTransform().Position();
        if (p.y < 0.5f) {
            continue;
        }
        glm::vec2 pixel;
        if (chargesLeft && probe.Classify(p, pixel) == TapProbe::Hit::Charge) {
            (IsTnt(*target) ? free : costly).push_back({pixel, true});
        }
        GroundCandidates(probe, p, free, moreFree);
    }
    std::vector<Candidate> all{Candidate{}};
    for (const auto* list : {&free, &costly, &moreFree}) {
        for (const auto& candidate : *list) {
            if (all.size() < limit + 1) {
                all.push_back(candidate);
            }
        }
    }
    return all;
}

/// The best of `candidates` as the next step of `plan` at frame `decision`, each judged by a run
/// of its own.
struct Trial {
    double score = -1e18;
    std::optional<Candidate> candidate;
    std::int64_t endFrame = 0;
};

Trial BestCandidate(const Replay& plan, const std::vector<Candidate>& candidates, std::int64_t decision,
                    int chargesLeft, const AutoplayOptions& options, int& simulated) {
    Trial best;
    for (const auto& candidate : candidates) {
        Replay trial = plan;
        if (candidate.position) {
            trial.taps.push_back({decision, *candidate.position, 1});
        }
        // The last charge ends the attempt once the stage settles: judge it on its outcome.
        const bool last = candidate.spendsCharge && chargesLeft == 1;
        const std::int64_t horizon =
            decision + (last ? static_cast<std::int64_t>(6.5f * options.fps) : options.lookaheadFrames);
        auto run = Run(trial, options.assetsDir, horizon, true);
        ++simulated;
        const double score = Score(*run);
        if (score > best.score) {
            best = {score, candidate, run->FrameNumber()};
        }
    }
    return best;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

Autoplay::Autoplay(AutoplayOptions options) : _options(std::move(options)) {}

std::int32_t Autoplay::StageCount() {
    QuietLog quiet;
    Replay probe;
    probe.seed = _options.seed;
    GameSession session(ReplaySessionOptions(probe, _options.assetsDir));
    return session.Controller().stageSetting->StageCount();
}

AutoplayResult Autoplay::PlayStage(std::int32_t stageIndex) {
    AutoplayResult result;
    result.stageIndex = stageIndex;
    Replay plan;
    plan.seed = _options.seed;
    plan.stage = stageIndex;
    plan.fps = _options.fps;
    plan.screenSize = _options.screenSize;
    {
        QuietLog quiet;
        const std::int64_t firstTap = 20;
        std::int64_t decision = firstTap;
        std::int64_t lastTap = 0;
        bool won = false;
        const int maxSteps = _options.maxTaps * 2;
        for (int step = 0; step < maxSteps && !won; ++step) {
            auto now = Run(plan, _options.assetsDir, decision - 1, false);
            GamePlayController& c = now->Controller();
            if (result.stageName.empty()) {
                result.stageName = c.currentStage ? c.currentStage->DisplayName() : "";
            }
            if (c.gameResult != Result::None || c.placeTNTTimes >= c.placeTNTTimeLimit ||
                static_cast<int>(plan.taps.size()) >= _options.maxTaps) {
                break;
            }
            const auto candidates = Candidates(*now, static_cast<std::size_t>(_options.candidatesPerTap));
            const int chargesLeft = c.placeTNTTimeLimit - c.placeTNTTimes;
            now.reset();

            const Trial best =
                BestCandidate(plan, candidates, decision, chargesLeft, _options, result.candidatesSimulated);
            if (best.candidate && best.candidate->position) {
                plan.taps.push_back({decision, *best.candidate->position, 1});
                lastTap = decision;
            }
            if (best.score > 1e5) {
                won = true;
                plan.frames = best.endFrame;
            }
            decision += _options.tapSpacingFrames;
        }
        if (!won) {
            // Let the last taps play out: the attempt settles on its own.
            const std::int64_t end =
                std::max(decision, lastTap) + static_cast<std::int64_t>(16.0f * _options.fps);
            auto run = Run(plan, _options.assetsDir, end, true);
            plan.frames = run->FrameNumber();
        }
    }
    // The chosen run once more, in a fresh session: its frame times, and proof that it wins.
    ReplayOutcome outcome;
    {
        QuietLog quiet;
        outcome = PlayReplay(plan, _options.assetsDir);
    }
    plan.stageName = result.stageName;
    plan.result = outcome.result;
    result.won = outcome.result == Result::Win;
    result.replay = plan;
    result.medianFrameMilliseconds = Median(outcome.frameMilliseconds);
    result.worstFrameMilliseconds =
        outcome.frameMilliseconds.empty()
            ? 0.0
            : *std::max_element(outcome.frameMilliseconds.begin(), outcome.frameMilliseconds.end());
    return result;
}
