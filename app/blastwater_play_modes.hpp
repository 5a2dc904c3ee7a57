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

/// Plays every stage of the stage list with the bot (the first `stages` of them when not 0), one line
/// per stage on standard output, and writes each stage's run as `stageNN.replay` (JSON; not an asset,
/// so the authoring checks pass it by) into `recordFolder` when given.
/// @return 0 when every stage played was won, 1 otherwise.
int RunAutoplay(const GameSessionOptions& options, const std::optional<std::filesystem::path>& recordFolder,
                std::int32_t stages = 0);

/// Plays a replay file back headless and prints its outcome.
/// @return 0 when it reaches the outcome it recorded (or records none), 1 otherwise, 2 for a bad file
/// (also one whose click names no object of the scene).
int RunReplayFile(const std::filesystem::path& file, const std::filesystem::path& assetsDir);
