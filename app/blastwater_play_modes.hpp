#pragma once
// The game program's bot, recording and replay modes (--autoplay, --record, --replay).
#include "app/blastwater_options.hpp"
#include "game/game_session.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

/// Runs `frames` frames of a headless session with the given taps and clicks. A tap at a named
/// object is resolved to its screen position when its frame starts, so that a recording holds plain
/// positions. With `recordFile` the run's input, seed, stage and result are written there as a replay.
/// @return the exit status: 0, 1 when the game fails or the replay cannot be written, or 2 when a
/// tap or click names no object of the scene (the run ends before that frame).
int RunHeadless(GameSession& session, const std::vector<TapRequest>& taps,
                const std::vector<ClickRequest>& clicks, std::int64_t frames,
                const std::optional<std::filesystem::path>& recordFile);

/// What `--autoplay` is asked to do besides playing.
struct AutoplayRequest {
    /// Where each stage's run goes as `stageNN.replay` (JSON; not an asset, so the authoring checks
    /// pass it by).
    std::optional<std::filesystem::path> recordFolder;
    /// Where the difficulty table goes (the committed form, with the content hash); every stage only.
    std::optional<std::filesystem::path> tableFile;
    /// Only this stage (1-based) instead of every stage.
    std::optional<std::int32_t> stage;
    /// Random tap sequences per stage.
    int randomRuns = 64;
    /// Worker processes that play stages side by side (1: none, the program plays them itself).
    int jobs = 1;
};

/// Plays the stages of the stage list with the bot and prints the difficulty table on standard
/// output, a row per stage as it is done, then the table's rules that do not hold (when every stage
/// was played).
/// @return 0 when every stage played was won and the rules hold, 1 otherwise, 2 for a stage number
/// outside the list.
int RunAutoplay(const GameSessionOptions& options, const AutoplayRequest& request);

/// Plays a replay file back headless and prints its outcome.
/// @return 0 when it reaches the outcome it recorded (or records none), 1 otherwise, 2 for a bad file
/// (also one whose click names no object of the scene).
int RunReplayFile(const std::filesystem::path& file, const std::filesystem::path& assetsDir);
