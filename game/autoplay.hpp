#pragma once

#include "game/replay.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

/// Bounds and settings of the bot's search and of its random play.
struct AutoplayOptions {
    std::filesystem::path assetsDir;
    /// Seed of the searched runs (it also decides how the stage is turned).
    std::uint64_t seed = 1;
    float fps = 60.0f;
    glm::vec2 screenSize{720.0f, 1280.0f};
    /// Taps in one searched run at most, >= 1.
    int maxTaps = 8;
    /// Runs kept after each step of the search, >= 1.
    int beamWidth = 4;
    /// Taps tried from each kept run after the first step (the best few of the candidates), >= 1.
    /// The first tap tries every candidate, so that "no single tap wins" is a claim about them all.
    int candidatesPerTap = 18;
    /// Frames simulated after a candidate tap before it is judged.
    int lookaheadFrames = 150;
    /// Frames between a tap and the next one.
    int tapSpacingFrames = 15;
    /// Frames a wait lets pass before the next tap.
    int waitFrames = 45;
    /// World units between the points of free ground tried as taps, > 0.
    float groundSpacing = 0.6f;
    /// Seeded random tap sequences played on each stage (0: none).
    int randomRuns = 64;
    /// Taps in one random sequence at most.
    int randomMaxTaps = 20;
};

/// How the bot fared on one stage.
struct AutoplayResult {
    std::int32_t stageIndex = 0;
    std::string stageName;
    /// Registered stage objects at entry, the stage's charge allowance, and whether it has ground
    /// named "Base" (taps on it explode for free).
    int bodies = 0;
    int chargesAllowed = 0;
    bool freeGround = false;
    /// Whether the search found a winning run (and it won again when played back).
    bool won = false;
    /// The fewest taps and the fewest charges of the winning runs found, by the search and by random
    /// play (each minimum on its own; 0 when nothing won). A tap counts when it did something: placed
    /// a charge or blasted free ground; one into the sea changes nothing but the clock's start.
    int fewestTaps = 0;
    int fewestCharges = 0;
    /// The run played back: the winning run with the fewest taps (then charges, then frames), or the
    /// last one tried.
    Replay replay;
    /// Random play: sequences played and sequences that won.
    int randomRuns = 0;
    int randomWins = 0;
    /// Candidate runs simulated in the search.
    int candidatesSimulated = 0;
    /// Median and worst frame time of the run played back, milliseconds (physics and game logic;
    /// each frame's fastest of three plays).
    double medianFrameMilliseconds = 0.0;
    double worstFrameMilliseconds = 0.0;
};

/// A bot that plays through the game's own input path: it taps at screen positions.
///
/// *Search.* A beam search over tap sequences. Candidate taps are the stage objects on the screen
/// (charges, objects to clear, scenery objects, and last the objects that must stay), points on the
/// ground named "Base", and a wait. Each candidate is judged by simulating it headless in a fresh
/// session with the same seed, replaying the taps chosen before it, and scoring how near the stage
/// then is to a win; the best `beamWidth` runs go on to the next tap. The first tap tries every
/// candidate and follows it to the end of the attempt, so that whether one tap alone wins is known
/// for every candidate; later taps try the `candidatesPerTap` that did best as a first tap. The
/// search stops at
/// the first step that wins (the fewest taps), or one step later on a stage with free ground, where
/// a run with fewer charges may need a tap more; a second search of free taps only looks for a win
/// without charges there.
///
/// *Random play.* `randomRuns` tap sequences, each with its own seed (so the stage is turned at
/// random too): up to `randomMaxTaps` taps at uniform random points of the screen rectangle the
/// stage covers, 13 to 61 frames apart, each sequence played until the attempt ends. Each sequence's
/// seed comes from the stage's name, so a stage plays the same sequences wherever it stands.
///
/// *Cutting.* The best few winning runs are played again without each of their taps in turn, and
/// keep the cut while they still win; the run kept as the stage's replay is the one with the fewest
/// taps, then charges, then frames.
///
/// Everything is deterministic for a given seed. Runs go one after the other, each in a session of its
/// own, sharing one asset store. The log is silenced meanwhile.
class Autoplay {
public:
    explicit Autoplay(AutoplayOptions options);

    /// Searches the stage at `stageIndex` of the stage list, plays its random sequences, and plays
    /// the chosen run three times more in fresh sessions to confirm the win and time its frames.
    /// Cost: a few hundred to a few thousand simulated runs of a few hundred frames each.
    AutoplayResult PlayStage(std::int32_t stageIndex);

    /// The number of stages in the stage list.
    std::int32_t StageCount();

private:
    AutoplayOptions _options;
};
