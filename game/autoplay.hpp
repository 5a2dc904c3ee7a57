#pragma once

#include "game/replay.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

/// Bounds and settings of the bot's search.
struct AutoplayOptions {
    std::filesystem::path assetsDir;
    std::uint64_t seed = 1;
    float fps = 60.0f;
    glm::vec2 screenSize{720.0f, 1280.0f};
    /// Taps tried at each step (the best few of the candidate points), >= 1.
    int candidatesPerTap = 14;
    /// Taps in one run at most.
    int maxTaps = 14;
    /// Frames simulated after a candidate tap before it is judged.
    int lookaheadFrames = 150;
    /// Frames the bot waits after each committed tap before the next one.
    int tapSpacingFrames = 15;
};

/// How the bot fared on one stage.
struct AutoplayResult {
    std::int32_t stageIndex = 0;
    std::string stageName;
    bool won = false;
    /// The run played back: the bot's taps and the frames up to the win (or the last tried).
    Replay replay;
    /// Candidate runs simulated in the search.
    int candidatesSimulated = 0;
    /// Median and worst frame time of the run played back, milliseconds (physics and game logic).
    double medianFrameMilliseconds = 0.0;
    double worstFrameMilliseconds = 0.0;
};

/// A bot that plays through the game's own input path: it taps at screen positions. For each tap it
/// tries candidate points (the objects that must go, the ground just inside them, charges of the
/// stage) by simulating each one headless in a fresh session with the same seed on the same stage,
/// replaying the taps chosen so far, and keeps the one that leaves the stage closest to a win. The
/// search is bounded (taps x candidates runs) and deterministic for a given seed.
///
/// Only one game session exists at a time (a session installs process-wide defaults), so the bot
/// runs its candidates one after the other. The log is silenced during the search.
class Autoplay {
public:
    explicit Autoplay(AutoplayOptions options);

    /// Plays the stage at `stageIndex` of the stage list until it wins or the search gives up; the
    /// winning run is played once more in a fresh session to time its frames and confirm the win.
    /// Cost: up to maxTaps x candidatesPerTap simulated runs of a few hundred frames each.
    AutoplayResult PlayStage(std::int32_t stageIndex);

    /// The number of stages in the stage list.
    std::int32_t StageCount();

private:
    AutoplayOptions _options;
};
