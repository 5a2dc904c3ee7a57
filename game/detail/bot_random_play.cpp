/*
 * Plays one seeded sequence of random taps on a stage and records it as a replay. `MixSeed`
 * derives the run's seed from the base seed, stage name and run number; that seed drives both the
 * session and the tap picker. Each tap is scheduled in the session and written to the plan with
 * the same frame and position, so the plan describes what was played.
 */
#include "game/detail/bot_random_play.hpp"

#include "engine/util/random.hpp"
#include "game/detail/bot_stage_view.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace Bot {

namespace {

/// Frames between taps, and how long a sequence may last at most.
constexpr int randomFirstTapSpread = 31;
// At 60 frames per second 12 frames last exactly 0.2 s, and 13 about 0.217 s.
constexpr int randomGapMin = 13; // just over the 0.2 s the game leaves between taps
constexpr int randomGapSpread = 49;
constexpr float randomRunSeconds = 25.0f;

} // namespace

std::uint64_t MixSeed(std::uint64_t seed, const std::string& stageName, int run) {
    // FNV-1a hash of the name. The cast to unsigned char gives the same hash whether or not plain
    // char is signed; the multiplications wrap by design.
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

RandomOutcome RandomRun(const AutoplayOptions& options, const Assets& assets, std::int32_t stageIndex,
                        const std::string& stageName, int run) {
    Replay plan;
    plan.seed = MixSeed(options.seed, stageName, run);
    plan.stage = stageIndex;
    plan.fps = options.fps;
    plan.screenSize = options.screenSize;
    GameSession session(SessionOptions(plan, assets));
    // The XOR gives the picker a different seed from the session's while keeping it reproducible
    // from `plan.seed`.
    Engine::Random pick(plan.seed ^ 0x5DEECE66DULL);
    // Taken once before the first frame, so all taps of the run are drawn from the same rectangle.
    const ScreenRect rect = StageScreenRect(session);
    std::int64_t nextTap = firstTapFrame + pick.Range(0, randomFirstTapSpread);
    // At 60 frames per second this is 1500 frames.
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
        // `nextTap` moves on only when a tap is made. If one falls due with the taps or charges
        // used up, that frame passes and the run plays out without further taps.
        if (frame == nextTap && static_cast<int>(plan.taps.size()) < options.randomMaxTaps &&
            c.placeTNTTimes < c.placeTNTTimeLimit) {
            tap = rect.min + glm::vec2(pick.Value(), pick.Value()) * (rect.max - rect.min);
            session.ScheduleTap(frame, *tap, 1);
            plan.taps.push_back({frame, *tap, 1});
            nextTap = frame + randomGapMin + pick.Range(0, randomGapSpread);
        }
        // Counts only taps that did something, so this can be lower than the number of taps in the
        // plan.
        outcome.taps += FrameWithTap(session, tap) ? 1 : 0;
    }
    outcome.won = session.Controller().gameResult == Result::Win;
    outcome.charges = session.Controller().placeTNTTimes;
    // Keeps the plan at least one frame long.
    plan.frames = std::max<std::int64_t>(1, session.FrameNumber());
    outcome.plan = std::move(plan);
    return outcome;
}

} // namespace Bot
