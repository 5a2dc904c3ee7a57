#pragma once
// The bot's beam search over tap sequences, and the cutting of winning runs to the taps they need.

#include "game/autoplay.hpp"
#include "game/detail/bot_runs.hpp"

#include <map>
#include <string>
#include <vector>

namespace Bot {

/// A run kept in the beam: its taps so far and the frame of its next decision.
struct Node {
    Replay plan;
    std::int64_t decision = firstTapFrame;
    bool waited = false;
    double score = 0.0;
};

/// A winning run, with the taps that did something and the charges it spent.
struct Win {
    Replay plan;
    int taps = 0;
    int charges = 0;
};

/// Fewer taps first, then fewer charges, then fewer frames.
bool Better(const Win& a, const Win& b);

struct SearchOutcome {
    std::vector<Win> wins;
    /// The best-scored run kept by any step (the fallback when nothing wins).
    Node best;
    int simulated = 0;
};

/// One beam search from `root`; `freeOnly` tries free ground only, `freeGround` tells that the stage
/// has some (a win with fewer charges may then need one step more). `ranking` (candidate key to its
/// score as a first tap) is filled from the first tap's candidates when it starts empty, and orders
/// the later taps' candidates.
SearchOutcome Search(const AutoplayOptions& options, const Assets& assets, const Replay& root, bool freeOnly,
                     bool freeGround, std::map<std::string, double>& ranking);

/// Drops the taps of a winning run that it wins without, one by one from the last, as long as it
/// still wins: a run found with a wasted tap (a random one into the sea, or a tap the search needed
/// only to see the stage settle) counts with the taps it needs. Adds the runs played to `simulated`.
Win Minimise(Win win, const Assets& assets, const AutoplayOptions& options, int& simulated);

} // namespace Bot
