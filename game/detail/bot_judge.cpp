/*
 * Plays a trial replay in a session of its own and reduces it to a verdict. `Judge` steps the
 * session frame by frame, calls `Score` once at the judging frame or at an earlier result, then
 * plays on until the attempt is decided or the end frame is reached. Scores compare positions with
 * those in `start`, matched by object key.
 */
#include "game/detail/bot_judge.hpp"

#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <map>
#include <optional>

namespace Bot {

double Score(GameSession& session, const Positions& start, const std::vector<GroundBox>& ground) {
    const GamePlayController& c = session.Controller();
    if (c.gameResult == Result::Win) {
        // An earlier win scores higher: frame 400 gives 999600, frame 500 gives 999500.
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
        // Without a start position there is no movement to measure, so the object is left out of
        // the score.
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
                // Capped at 12 for distance and 24 for falling, so an object still over ground
                // costs at least 64, more than the 50 it costs once clear of the ground.
                score += 4.0 * std::min(glm::length(glm::vec2(moved.x, moved.z)), 3.0f) +
                         8.0 * std::clamp(-moved.y, 0.0f, 3.0f);
            }
        } else if (target->stageObjectPurpose == StageObjectPurposeEnum::Stay) {
            // An object that dropped straight down by 2 costs 60 plus 200; the distance part is
            // capped at 150.
            score -= 30.0 * std::min(glm::length(moved), 5.0f) + (moved.y < -0.5f ? 200.0 : 0.0);
        }
    }
    score += 150.0 * c.GroupProgress();
    score -= 5.0 * c.placeTNTTimes;
    return score;
}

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
    // Taking the larger frame ensures the run reaches its judging frame even when `endFrame` is
    // smaller.
    while (session.FrameNumber() < std::max(judgeFrame, endFrame)) {
        // Looks up the frame about to be run, one past the current number.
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
                // The result is read again after these extra frames, so a win that does not hold
                // is not reported as won.
                session.RunFrames(static_cast<int>(framesAfterWin));
            }
            break;
        }
        // Waits for the score first, so a stage that settles early still gets judged at
        // `judgeFrame`.
        if (judged && (session.FrameNumber() >= endFrame || Settled(session, lastTap))) {
            break;
        }
    }
    judgement.won = c.gameResult == Result::Win;
    judgement.endFrame = session.FrameNumber();
    judgement.charges = c.placeTNTTimes;
    return judgement;
}

} // namespace Bot
