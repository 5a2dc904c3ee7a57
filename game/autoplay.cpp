#include "game/autoplay.hpp"

#include "engine/core/asset_store.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/util/random.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage/stage_setting.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

// Sections: quiet log and runs; what a stage looks like to the bot (keys, ground, screen);
// candidates; the score; the search; random play; the public operations.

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

/// Frames after a win that a run keeps going: the result panel shows 0.5 s after the result is set,
/// and the win must still hold then.
constexpr std::int64_t framesAfterWin = 45;
/// The frame of the first tap of every run: the stage has been on the screen for a third of a second.
constexpr std::int64_t firstTapFrame = 20;
/// Seconds a run that spends its last charge is followed: the fuses, the settling (at most
/// `GamePlayController::settleTimeLimit` after the last blast) and the pause before the panel.
constexpr float lastChargeSeconds = 16.0f;
/// Random play: frames between taps, and how long a sequence may last at most.
constexpr int randomFirstTapSpread = 31;
constexpr int randomGapMin = 13; // just over the 0.2 s the game leaves between taps
constexpr int randomGapSpread = 49;
constexpr float randomRunSeconds = 25.0f;

/// The assets the runs play on: the folder, and one store of it that every run shares.
struct Assets {
    std::filesystem::path folder;
    std::shared_ptr<Engine::AssetStore> store;
};

GameSessionOptions SessionOptions(const Replay& replay, const Assets& assets) {
    GameSessionOptions options = ReplaySessionOptions(replay, assets.folder);
    options.sharedAssets = assets.store;
    return options;
}

/// Whether the attempt can no longer change by itself: no fuse burns, every registered body rests,
/// and the last tap was at least `quietFrames` ago. (Wanderers never rest: a stage with them is
/// followed to its end.)
bool Settled(GameSession& session, std::int64_t lastTap) {
    constexpr std::int64_t quietFrames = 90;
    GamePlayController& c = session.Controller();
    if (session.FrameNumber() < lastTap + quietFrames) {
        return false;
    }
    for (const auto& member : c.mainExecutor()) {
        if (member.get() != c.gamePlayCoroutine.get() && !member->Finished()) {
            return false;
        }
    }
    return std::all_of(c.targets().begin(), c.targets().end(), [](const Engine::Ref<StageObject>& target) {
        return !target || !target->rigid || target->rigid->IsAtRest();
    });
}

/// How far a run goes.
enum class Until {
    Frame,  ///< to the given frame
    Result, ///< to the given frame or the first frame with a result
};

/// Starts a session for `replay` and runs it to `untilFrame` (or less, see `Until`). A run that
/// ends in a win goes on for `framesAfterWin` more frames, to see that it holds.
std::unique_ptr<GameSession> Run(const Replay& replay, const Assets& assets, std::int64_t untilFrame,
                                 Until until) {
    auto session = std::make_unique<GameSession>(SessionOptions(replay, assets));
    ScheduleReplay(replay, *session);
    while (session->FrameNumber() < untilFrame) {
        session->Frame();
        if (until == Until::Result && session->Controller().gameResult != Result::None) {
            if (session->Controller().gameResult == Result::Win) {
                session->RunFrames(static_cast<int>(framesAfterWin));
            }
            break;
        }
    }
    return session;
}

/// Runs one frame in which the pointer may be pressed at `tap`, and tells whether that tap did
/// something: placed a charge, or set off a blast on free ground. (A tap that does neither, into the
/// sea or onto plain ground, changes nothing but the start of the clock, so it does not count.)
bool FrameWithTap(GameSession& session, const std::optional<glm::vec2>& tap) {
    GamePlayController& c = session.Controller();
    if (!tap) {
        session.Frame();
        return false;
    }
    const std::int32_t chargesBefore = c.placeTNTTimes;
    std::optional<glm::vec3> ground;
    const auto ray = c.gamePlayCamera->RayThroughPixel(*tap);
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
        return before.first->PlayCount() > before.second &&
               glm::length(before.first->Origin() - *ground) < 1.0f;
    });
}

// What a stage looks like to the bot.

bool IsTnt(const StageObject& so) {
    return dynamic_cast<const StageObject_TNT*>(&so) != nullptr;
}

/// The names from the stage's root down to `object` ("Tower/Block3"): the same object in every
/// session of the stage. Empty for an object outside the stage (a charge the player placed).
std::string KeyOf(const Engine::SceneObject& object, const Engine::SceneObject* stageRoot) {
    std::vector<const std::string*> names;
    for (const Engine::SceneObject* node = &object; node != nullptr; node = node->Parent()) {
        if (node == stageRoot) {
            std::string key;
            for (auto name = names.rbegin(); name != names.rend(); ++name) {
                key += (key.empty() ? "" : "/") + **name;
            }
            return key;
        }
        names.push_back(&node->Name());
    }
    return {};
}

const Engine::SceneObject* StageRoot(const GamePlayController& c) {
    return c.currentStage ? &c.currentStage->GetObject() : nullptr;
}

/// A box of the stage's scenery (a collider that belongs to no stage object): ground, rock, pier.
struct GroundBox {
    Engine::Ref<Engine::BoxShape> shape;
    bool free = false; // named "Base": a tap on it explodes
};

std::vector<GroundBox> GroundBoxes(const GamePlayController& c) {
    std::vector<GroundBox> boxes;
    const Engine::SceneObject* root = StageRoot(c);
    if (root == nullptr) {
        return boxes;
    }
    for (const auto& box : root->FindAllBelow<Engine::BoxShape>()) {
        if (box->IsTrigger() || box->GetObject().FindAbove<StageObject>()) {
            continue;
        }
        boxes.push_back({box, box->GetObject().Name() == "Base" &&
                                  box->GetObject().Layer() == GamePlayController::layer_DrawCollider});
    }
    return boxes;
}

/// Whether the point is above (or below) one of the boxes: with nothing under it, it falls into the sea.
bool OverGround(const std::vector<GroundBox>& boxes, const glm::vec3& p) {
    return std::any_of(boxes.begin(), boxes.end(), [&p](const GroundBox& box) {
        if (!box.shape) {
            return false;
        }
        const glm::vec3 local = box.shape->GetObject().GetTransform().ToLocalPoint(p) - box.shape->Center();
        const glm::vec3 half = box.shape->Size() * 0.5f;
        return std::abs(local.x) <= half.x && std::abs(local.z) <= half.z;
    });
}

/// The corners of a box collider, world space.
std::array<glm::vec3, 8> Corners(const Engine::BoxShape& box) {
    std::array<glm::vec3, 8> corners{};
    const glm::vec3 half = box.Size() * 0.5f;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        corners[static_cast<std::size_t>(i)] =
            box.GetObject().GetTransform().ToWorldPoint(box.Center() + sign * half);
    }
    return corners;
}

/// The screen rectangle the stage covers (every collider of it, projected), inside the screen.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
};

ScreenRect StageScreenRect(GameSession& session) {
    const glm::vec2 screen = session.Options().screenSize;
    ScreenRect rect{screen, glm::vec2(0.0f)};
    auto add = [&](const glm::vec3& world) {
        const glm::vec3 s = session.WorldToScreen(world);
        if (s.z > 0.0f) {
            rect.min = glm::min(rect.min, glm::vec2(s.x, s.y));
            rect.max = glm::max(rect.max, glm::vec2(s.x, s.y));
        }
    };
    if (const Engine::SceneObject* root = StageRoot(session.Controller())) {
        for (const auto& collider : root->FindAllBelow<Engine::Collider>()) {
            if (collider->IsTrigger()) {
                continue;
            }
            if (const auto* box = dynamic_cast<const Engine::BoxShape*>(collider.Get())) {
                for (const glm::vec3& corner : Corners(*box)) {
                    add(corner);
                }
            } else {
                add(collider->GetObject().GetTransform().Position());
            }
        }
    }
    rect.min = glm::clamp(rect.min, glm::vec2(0.0f), screen);
    rect.max = glm::clamp(rect.max, glm::vec2(0.0f), screen);
    if (!(rect.max.x > rect.min.x && rect.max.y > rect.min.y)) {
        return {glm::vec2(0.0f), screen};
    }
    return rect;
}

/// Where every stage object stood when the stage was entered, by key.
using Positions = std::unordered_map<std::string, glm::vec3>;

Positions StartPositions(GameSession& session) {
    Positions positions;
    const GamePlayController& c = session.Controller();
    for (const auto& target : c.targets()) {
        if (target) {
            positions.emplace(KeyOf(target->GetObject(), StageRoot(c)), target->GetTransform().Position());
        }
    }
    return positions;
}

// Candidates.

/// A candidate next tap, or a wait when `pixel` is empty.
struct Candidate {
    std::string key;
    std::optional<glm::vec2> pixel;
    bool spendsCharge = false;
};

/// Where to tap to hit the given body or ground box, if it can be hit at all from the camera.
class TapFinder {
public:
    explicit TapFinder(GameSession& session)
        : _session(session), _physics(Engine::PhysicsWorld::Of(session.GetScene())) {}

    std::optional<Engine::RaycastHit> HitAt(const glm::vec3& world, glm::vec2& pixel) const {
        const glm::vec2 screen = _session.Options().screenSize;
        const glm::vec3 s = _session.WorldToScreen(world);
        if (!(s.z > 0.0f) || s.x < 0.0f || s.y < 0.0f || s.x >= screen.x || s.y >= screen.y) {
            return std::nullopt;
        }
        pixel = {s.x, s.y};
        const auto ray = _session.Controller().gamePlayCamera->RayThroughPixel(pixel);
        return _physics.Raycast(ray.origin, ray.direction, GamePlayController::tapRayLength,
                                GamePlayController::tapLayerMask);
    }

private:
    GameSession& _session;
    Engine::PhysicsWorld& _physics;
};

/// Tap points worth trying now: every stage object on the screen (a charge each) and points of
/// the free ground, each checked with the tap's own ray so that it hits what it is meant to.
/// Without `ranking` they come in the order charges, objects to clear, free ground (nearest such
/// objects first), scenery objects, objects that must stay; with it, best ranked first (unranked
/// last, in that order), free ground points at least 0.9 apart. At most `limit` (0: all).
std::vector<Candidate> Candidates(GameSession& session, const std::map<std::string, double>* ranking,
                                  std::size_t limit, bool freeOnly, float groundSpacing) {
    GamePlayController& c = session.Controller();
    const Engine::SceneObject* root = StageRoot(c);
    const bool chargesLeft = c.placeTNTTimes < c.placeTNTTimeLimit;
    if (root == nullptr || !chargesLeft) {
        return {};
    }
    const TapFinder finder(session);
    std::array<std::vector<Candidate>, 5> classes; // charges, clear, ground, scenery, stay
    std::vector<glm::vec3> toClear;
    std::unordered_set<const void*> bodies;
    for (const auto& target : c.targets()) {
        if (!target || target->stageObjectPurpose != StageObjectPurposeEnum::Discard) {
            continue;
        }
        toClear.push_back(target->GetTransform().Position());
    }
    if (!freeOnly) {
        static constexpr std::array<glm::vec3, 5> offsets{glm::vec3(0.0f),
                                                          {0.0f, 0.2f, 0.0f},
                                                          {0.25f, 0.0f, 0.0f},
                                                          {-0.25f, 0.0f, 0.0f},
                                                          {0.0f, -0.2f, 0.0f}};
        for (const auto& target : c.targets()) {
            if (!target || !target->rigid) {
                continue;
            }
            const std::string key = KeyOf(target->GetObject(), root);
            const glm::vec3 p = target->GetTransform().Position();
            if (key.empty() || p.y < 0.3f || bodies.contains(target->rigid.Get())) {
                continue;
            }
            for (const glm::vec3& offset : offsets) {
                glm::vec2 pixel;
                const auto hit = finder.HitAt(p + offset, pixel);
                if (hit && hit->body == target->rigid) {
                    bodies.insert(target->rigid.Get());
                    const std::size_t kind = IsTnt(*target) ? 0
                                             : target->stageObjectPurpose == StageObjectPurposeEnum::Discard
                                                 ? 1
                                             : target->stageObjectPurpose == StageObjectPurposeEnum::Stay ? 4
                                                                                                          : 3;
                    classes[kind].push_back({key, pixel, true});
                    break;
                }
            }
        }
    }
    std::vector<std::pair<float, Candidate>> ground;
    for (const GroundBox& box : GroundBoxes(c)) {
        if (!box.free) {
            continue;
        }
        const Engine::Transform& transform = box.shape->GetObject().GetTransform();
        const glm::vec3 size = box.shape->Size();
        const glm::vec3 scale = glm::max(glm::abs(transform.WorldScale()), glm::vec3(1e-3f));
        const int nx = std::max(1, static_cast<int>(size.x * scale.x / groundSpacing));
        const int nz = std::max(1, static_cast<int>(size.z * scale.z / groundSpacing));
        const std::string key = KeyOf(box.shape->GetObject(), root);
        for (int i = 0; i < nx; ++i) {
            for (int j = 0; j < nz; ++j) {
                const glm::vec3 local =
                    box.shape->Center() +
                    glm::vec3((static_cast<float>(i) + 0.5f) / static_cast<float>(nx) - 0.5f, 0.5f,
                              (static_cast<float>(j) + 0.5f) / static_cast<float>(nz) - 0.5f) *
                        size;
                const glm::vec3 world = transform.ToWorldPoint(local);
                glm::vec2 pixel;
                const auto hit = finder.HitAt(world, pixel);
                if (!hit || !hit->object || hit->object.Get() != &box.shape->GetObject()) {
                    continue;
                }
                float nearest = std::numeric_limits<float>::max();
                for (const glm::vec3& p : toClear) {
                    nearest = std::min(nearest, glm::length(glm::vec2(p.x - world.x, p.z - world.z)));
                }
                ground.push_back({nearest, {fmt::format("{}@{},{}", key, i, j), pixel, false}});
            }
        }
    }
    std::stable_sort(ground.begin(), ground.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [distance, candidate] : ground) {
        classes[2].push_back(std::move(candidate));
    }

    std::vector<Candidate> all;
    for (auto& list : classes) {
        all.insert(all.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    if (ranking != nullptr) {
        auto rankOf = [ranking](const Candidate& candidate) {
            const auto found = ranking->find(candidate.key);
            return found == ranking->end() ? -std::numeric_limits<double>::infinity() : found->second;
        };
        std::stable_sort(all.begin(), all.end(),
                         [&rankOf](const Candidate& a, const Candidate& b) { return rankOf(a) > rankOf(b); });
        // Free ground points close together do the same: keep the best of each neighbourhood.
        std::vector<Candidate> spread;
        std::vector<glm::vec2> groundPixels;
        for (auto& candidate : all) {
            if (!candidate.spendsCharge) {
                const bool crowded =
                    std::any_of(groundPixels.begin(), groundPixels.end(), [&](const glm::vec2& p) {
                        return glm::length(p - *candidate.pixel) < 45.0f;
                    });
                if (crowded) {
                    continue;
                }
                groundPixels.push_back(*candidate.pixel);
            }
            spread.push_back(std::move(candidate));
        }
        all = std::move(spread);
    }
    if (limit > 0 && all.size() > limit) {
        all.resize(limit);
    }
    return all;
}

// The score.

/// How near the stage in `session` is to a win: higher is better. A win scores highest, sooner
/// better; a loss lowest. Objects to clear count against it unless they are over the sea, less the
/// farther they have been thrown and the lower they have fallen; objects that must stay count
/// against it when moved; broken-up groups count for it; each charge spent a little against.
double Score(GameSession& session, const Positions& start, const std::vector<GroundBox>& ground) {
    const GamePlayController& c = session.Controller();
    if (c.gameResult == Result::Win) {
        return 1e6 - static_cast<double>(session.FrameNumber());
    }
    if (c.gameResult != Result::None) {
        return -1e6;
    }
    const Engine::SceneObject* root = StageRoot(c);
    double score = 0.0;
    for (const auto& target : c.targets()) {
        if (!target) {
            continue;
        }
        const auto from = start.find(KeyOf(target->GetObject(), root));
        if (from == start.end()) {
            continue;
        }
        const glm::vec3 p = target->GetTransform().Position();
        const glm::vec3 moved = p - from->second;
        if (target->stageObjectPurpose == StageObjectPurposeEnum::Discard) {
            score -= 100.0;
            if (!OverGround(ground, p)) {
                score += 50.0;
            } else {
                score += 4.0 * std::min(glm::length(glm::vec2(moved.x, moved.z)), 3.0f) +
                         8.0 * std::clamp(-moved.y, 0.0f, 3.0f);
            }
        } else if (target->stageObjectPurpose == StageObjectPurposeEnum::Stay) {
            score -= 30.0 * std::min(glm::length(moved), 5.0f) + (moved.y < -0.5f ? 200.0 : 0.0);
        }
    }
    score += 150.0 * c.GroupProgress();
    score -= 5.0 * c.placeTNTTimes;
    return score;
}

// Judging a run.

struct Judgement {
    /// The score at the judging frame, or when a result came before it.
    double score = -1e6;
    /// No result yet at the judging frame: more taps may follow.
    bool alive = false;
    /// The run won, and the win held for `framesAfterWin`.
    bool won = false;
    std::int64_t endFrame = 0;
    int charges = 0;
    /// Taps that did something (see `FrameWithTap`).
    int taps = 0;
};

/// Plays `trial` and scores it at `judgeFrame`; then goes on to `endFrame` unless the attempt is
/// decided sooner (a result, or everything settled after the last tap).
Judgement Judge(const Replay& trial, const Assets& assets, const Positions& start,
                std::vector<GroundBox>& ground, std::int64_t judgeFrame, std::int64_t endFrame) {
    GameSession session(SessionOptions(trial, assets));
    ScheduleReplay(trial, session);
    const std::int64_t lastTap = trial.taps.empty() ? 0 : trial.taps.back().frame;
    const GamePlayController& c = session.Controller();
    Judgement judgement;
    bool judged = false;
    std::map<std::int64_t, glm::vec2> taps;
    for (const ReplayTap& tap : trial.taps) {
        taps.emplace(tap.frame, tap.position);
    }
    while (session.FrameNumber() < std::max(judgeFrame, endFrame)) {
        const auto tap = taps.find(session.FrameNumber() + 1);
        judgement.taps +=
            FrameWithTap(session, tap == taps.end() ? std::nullopt : std::optional<glm::vec2>(tap->second))
                ? 1
                : 0;
        if (ground.empty()) {
            ground = GroundBoxes(c);
        }
        if (!judged && (session.FrameNumber() >= judgeFrame || c.gameResult != Result::None)) {
            judgement.score = Score(session, start, ground);
            judgement.alive = c.gameResult == Result::None;
            judged = true;
        }
        if (c.gameResult != Result::None) {
            if (c.gameResult == Result::Win) {
                session.RunFrames(static_cast<int>(framesAfterWin));
            }
            break;
        }
        if (judged && (session.FrameNumber() >= endFrame || Settled(session, lastTap))) {
            break;
        }
    }
    judgement.won = c.gameResult == Result::Win;
    judgement.endFrame = session.FrameNumber();
    judgement.charges = c.placeTNTTimes;
    return judgement;
}

// The search.

struct Node {
    Replay plan;
    std::int64_t decision = firstTapFrame;
    bool waited = false;
    double score = 0.0;
};

struct Win {
    Replay plan;
    int taps = 0;
    int charges = 0;
};

bool Better(const Win& a, const Win& b) {
    if (a.taps != b.taps) {
        return a.taps < b.taps;
    }
    if (a.charges != b.charges) {
        return a.charges < b.charges;
    }
    return a.plan.frames < b.plan.frames;
}

struct SearchOutcome {
    std::vector<Win> wins;
    Node best;
    int simulated = 0;
};

/// One beam search; `ranking` is filled from the first tap's candidates when it starts empty.
SearchOutcome Search(const AutoplayOptions& options, const Assets& assets, const Replay& root, bool freeOnly,
                     bool freeGround, std::map<std::string, double>& ranking) {
    SearchOutcome outcome;
    const bool fillRanking = ranking.empty();
    Positions start;
    std::vector<GroundBox> ground;
    std::vector<Node> beam{Node{root, firstTapFrame, false, -1e18}};
    outcome.best = beam.front();
    const int maxLevels = options.maxTaps + 3; // a few waits besides the taps
    std::optional<int> winLevel;
    for (int level = 0; level < maxLevels && !beam.empty(); ++level) {
        std::vector<Node> next;
        for (const Node& node : beam) {
            if (static_cast<int>(node.plan.taps.size()) >= options.maxTaps) {
                continue;
            }
            auto now = Run(node.plan, assets, node.decision - 1, Until::Frame);
            GamePlayController& c = now->Controller();
            if (c.gameResult != Result::None || c.placeTNTTimes >= c.placeTNTTimeLimit) {
                continue;
            }
            if (start.empty()) {
                auto fresh = Run(root, assets, 0, Until::Frame);
                start = StartPositions(*fresh);
            }
            const int chargesLeft = c.placeTNTTimeLimit - c.placeTNTTimes;
            const bool exhaustive = level == 0;
            auto candidates = Candidates(*now, exhaustive ? nullptr : &ranking,
                                         exhaustive ? 0 : static_cast<std::size_t>(options.candidatesPerTap),
                                         freeOnly, options.groundSpacing);
            if (!node.waited) {
                candidates.push_back(Candidate{"wait", std::nullopt, false});
            }
            now.reset();
            for (const Candidate& candidate : candidates) {
                Replay trial = node.plan;
                if (candidate.pixel) {
                    trial.taps.push_back({node.decision, *candidate.pixel, 1});
                }
                // A first tap, and a tap that spends the last charge, are followed until the attempt
                // is decided: whether one tap alone wins is then known for every candidate.
                const bool last = candidate.spendsCharge && chargesLeft == 1;
                const bool toTheEnd = (exhaustive && candidate.pixel) || last;
                const std::int64_t judgeAt = node.decision + options.lookaheadFrames;
                const std::int64_t endAt =
                    toTheEnd ? node.decision + static_cast<std::int64_t>(lastChargeSeconds * options.fps)
                             : judgeAt;
                const Judgement judged = Judge(trial, assets, start, ground, judgeAt, endAt);
                ++outcome.simulated;
                if (exhaustive && fillRanking && candidate.pixel) {
                    ranking[candidate.key] = judged.score;
                }
                if (judged.won) {
                    trial.frames = judged.endFrame;
                    outcome.wins.push_back({trial, judged.taps, judged.charges});
                    continue;
                }
                if (!judged.alive) {
                    continue;
                }
                const bool wait = !candidate.pixel;
                next.push_back({std::move(trial),
                                node.decision + (wait ? options.waitFrames : options.tapSpacingFrames), wait,
                                judged.score});
            }
        }
        if (!outcome.wins.empty() && !winLevel) {
            winLevel = level;
        }
        // A run with fewer charges may need one tap more where free ground can stand in for one.
        if (winLevel && (freeOnly || !freeGround || level > *winLevel)) {
            break;
        }
        std::stable_sort(next.begin(), next.end(),
                         [](const Node& a, const Node& b) { return a.score > b.score; });
        std::vector<Node> kept;
        for (auto& node : next) {
            // Taps that changed nothing score alike: keep one of them.
            const bool same = std::any_of(kept.begin(), kept.end(), [&node](const Node& k) {
                return std::abs(k.score - node.score) < 1e-6 && k.plan.taps.size() == node.plan.taps.size();
            });
            if (!same) {
                kept.push_back(std::move(node));
            }
            if (static_cast<int>(kept.size()) >= options.beamWidth) {
                break;
            }
        }
        if (!kept.empty() && kept.front().score > outcome.best.score) {
            outcome.best = kept.front();
        }
        beam = std::move(kept);
    }
    return outcome;
}

/// Drops the taps of a winning run that it wins without, one by one from the last, as long as it
/// still wins: a run found with a wasted tap (a random one into the sea, or a tap the search needed
/// only to see the stage settle) counts with the taps it needs.
Win Minimise(Win win, const Assets& assets, const AutoplayOptions& options, int& simulated) {
    const Positions none;
    std::vector<GroundBox> ground;
    for (std::size_t i = win.plan.taps.size(); i-- > 0 && win.plan.taps.size() > 1;) {
        Replay shorter = win.plan;
        shorter.taps.erase(shorter.taps.begin() + static_cast<std::ptrdiff_t>(i));
        const std::int64_t end =
            shorter.taps.back().frame + static_cast<std::int64_t>(lastChargeSeconds * options.fps);
        const Judgement judged = Judge(shorter, assets, none, ground, end, end);
        ++simulated;
        if (judged.won) {
            shorter.frames = judged.endFrame;
            win = {std::move(shorter), judged.taps, judged.charges};
            i = win.plan.taps.size();
        }
    }
    return win;
}

// Random play.

/// The seed of a random sequence, from the search's seed, the stage's name (so that a stage plays
/// the same sequences wherever it stands in the list) and the sequence's number.
std::uint64_t MixSeed(std::uint64_t seed, const std::string& stageName, int run) {
    std::uint64_t name = 14695981039346656037ULL;
    for (const char c : stageName) {
        name = (name ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    // SplitMix64 over the three: neighbouring runs get unrelated seeds.
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ULL + name * 0xBF58476D1CE4E5B9ULL +
                      static_cast<std::uint64_t>(run + 1) * 0x94D049BB133111EBULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

struct RandomOutcome {
    bool won = false;
    int charges = 0;
    /// Taps that did something.
    int taps = 0;
    /// The sequence as played, for playing it back.
    Replay plan;
};

RandomOutcome RandomRun(const AutoplayOptions& options, const Assets& assets, std::int32_t stageIndex,
                        const std::string& stageName, int run) {
    Replay plan;
    plan.seed = MixSeed(options.seed, stageName, run);
    plan.stage = stageIndex;
    plan.fps = options.fps;
    plan.screenSize = options.screenSize;
    GameSession session(SessionOptions(plan, assets));
    Engine::Random pick(plan.seed ^ 0x5DEECE66DULL);
    const ScreenRect rect = StageScreenRect(session);
    std::int64_t nextTap = firstTapFrame + pick.Range(0, randomFirstTapSpread);
    const auto limit = static_cast<std::int64_t>(randomRunSeconds * options.fps);
    RandomOutcome outcome;
    while (session.FrameNumber() < limit) {
        const GamePlayController& c = session.Controller();
        if (c.gameResult != Result::None) {
            if (c.gameResult == Result::Win) {
                session.RunFrames(static_cast<int>(framesAfterWin));
            }
            break;
        }
        const std::int64_t frame = session.FrameNumber() + 1;
        std::optional<glm::vec2> tap;
        if (frame == nextTap && static_cast<int>(plan.taps.size()) < options.randomMaxTaps &&
            c.placeTNTTimes < c.placeTNTTimeLimit) {
            tap = rect.min + glm::vec2(pick.Value(), pick.Value()) * (rect.max - rect.min);
            session.ScheduleTap(frame, *tap, 1);
            plan.taps.push_back({frame, *tap, 1});
            nextTap = frame + randomGapMin + pick.Range(0, randomGapSpread);
        }
        outcome.taps += FrameWithTap(session, tap) ? 1 : 0;
    }
    outcome.won = session.Controller().gameResult == Result::Win;
    outcome.charges = session.Controller().placeTNTTimes;
    plan.frames = std::max<std::int64_t>(1, session.FrameNumber());
    outcome.plan = std::move(plan);
    return outcome;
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
    Replay root;
    root.seed = _options.seed;
    root.stage = stageIndex;
    root.fps = _options.fps;
    root.screenSize = _options.screenSize;
    std::vector<Win> wins;
    {
        QuietLog quiet;
        const Assets assets{_options.assetsDir, std::make_shared<Engine::AssetStore>(_options.assetsDir)};
        {
            auto entry = Run(root, assets, 0, Until::Frame);
            const GamePlayController& c = entry->Controller();
            result.stageName = c.currentStage ? c.currentStage->DisplayName() : "";
            result.bodies = static_cast<int>(c.targets().size());
            result.chargesAllowed = c.placeTNTTimeLimit;
            const auto ground = GroundBoxes(c);
            result.freeGround =
                std::any_of(ground.begin(), ground.end(), [](const GroundBox& b) { return b.free; });
        }
        std::map<std::string, double> ranking;
        SearchOutcome main = Search(_options, assets, root, false, result.freeGround, ranking);
        result.candidatesSimulated += main.simulated;
        wins = main.wins;
        if (result.freeGround) {
            SearchOutcome free = Search(_options, assets, root, true, true, ranking);
            result.candidatesSimulated += free.simulated;
            wins.insert(wins.end(), free.wins.begin(), free.wins.end());
        }
        for (int run = 0; run < _options.randomRuns; ++run) {
            RandomOutcome random = RandomRun(_options, assets, stageIndex, result.stageName, run);
            ++result.randomRuns;
            if (random.won) {
                ++result.randomWins;
                wins.push_back({std::move(random.plan), random.taps, random.charges});
            }
        }
        if (!wins.empty()) {
            // The wins with the fewest taps, then charges, first; the best few are cut to what they need.
            std::stable_sort(wins.begin(), wins.end(), Better);
            constexpr std::size_t minimised = 8;
            for (std::size_t i = 0; i < std::min(minimised, wins.size()); ++i) {
                wins[i] = Minimise(std::move(wins[i]), assets, _options, result.candidatesSimulated);
            }
            result.replay = std::min_element(wins.begin(), wins.end(), Better)->plan;
            result.fewestTaps = std::min_element(wins.begin(), wins.end(), [](const Win& a, const Win& b) {
                                    return a.taps < b.taps;
                                })->taps;
            result.fewestCharges = std::min_element(wins.begin(), wins.end(), [](const Win& a, const Win& b) {
                                       return a.charges < b.charges;
                                   })->charges;
        } else {
            // Let the best run's last taps play out: the attempt settles on its own.
            Replay fallback = main.best.plan;
            const std::int64_t lastTap = fallback.taps.empty() ? firstTapFrame : fallback.taps.back().frame;
            auto run =
                Run(fallback, assets, lastTap + static_cast<std::int64_t>(lastChargeSeconds * _options.fps),
                    Until::Result);
            fallback.frames = run->FrameNumber();
            result.replay = fallback;
        }
    }
    // The chosen run once more, in a fresh session: proof that it wins, and its frame times. It is
    // played three times and each frame counts with its fastest time, so that a moment the machine
    // spent on something else does not count as the stage's.
    constexpr int timedPlays = 3;
    ReplayOutcome outcome;
    std::vector<double> fastest;
    {
        QuietLog quiet;
        for (int play = 0; play < timedPlays; ++play) {
            outcome = PlayReplay(result.replay, _options.assetsDir);
            fastest.resize(outcome.frameMilliseconds.size(), std::numeric_limits<double>::max());
            for (std::size_t i = 0; i < fastest.size(); ++i) {
                fastest[i] = std::min(fastest[i], outcome.frameMilliseconds[i]);
            }
        }
    }
    result.replay.stageName = result.stageName;
    result.replay.result = outcome.result;
    result.won = !wins.empty() && outcome.result == Result::Win;
    result.medianFrameMilliseconds = Median(fastest);
    result.worstFrameMilliseconds = fastest.empty() ? 0.0 : *std::max_element(fastest.begin(), fastest.end());
    return result;
}
