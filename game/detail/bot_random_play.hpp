#pragma once
// The bot's random play: seeded tap sequences at random points of the stage's part of the screen.

#include "game/autoplay.hpp"
#include "game/detail/bot_runs.hpp"

#include <cstdint>
#include <string>

namespace Bot {

/// The seed of a random sequence, from the search's seed, the stage's name (so that a stage plays
/// the same sequences wherever it stands in the list) and the sequence's number.
std::uint64_t MixSeed(std::uint64_t seed, const std::string& stageName, int run);

struct RandomOutcome {
    bool won = false;
    int charges = 0;
    /// Taps that did something.
    int taps = 0;
    /// The sequence as played, for playing it back.
    Replay plan;
};

/// Plays random sequence number `run` on the stage until the attempt ends (or 25 seconds pass).
RandomOutcome RandomRun(const AutoplayOptions& options, const Assets& assets, std::int32_t stageIndex,
                        const std::string& stageName, int run);

} // namespace Bot
