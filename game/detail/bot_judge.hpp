#pragma once
// How the bot judges a run: how near the stage is to a win at a given frame, and how the run ends.

#include "game/detail/bot_runs.hpp"
#include "game/detail/bot_stage_view.hpp"

#include <cstdint>
#include <vector>

namespace Bot {

/// How near the stage in `session` is to a win: higher is better. A win scores highest, sooner
/// better; a loss lowest. Objects to clear count against it unless they are over the sea, less the
/// farther they have been thrown and the lower they have fallen; objects that must stay count
/// against it when moved; broken-up groups count for it; each charge spent a little against.
double Score(GameSession& session, const Positions& start, const std::vector<GroundBox>& ground);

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
/// decided sooner (a result, or everything settled after the last tap). `ground` is filled from the
/// stage on the first frame when it comes empty, and kept for the next runs of the same stage.
Judgement Judge(const Replay& trial, const Assets& assets, const Positions& start,
                std::vector<GroundBox>& ground, std::int64_t judgeFrame, std::int64_t endFrame);

} // namespace Bot
