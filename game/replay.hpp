#pragma once

#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// A replay file that cannot be read or written: the message names the file and what is wrong.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One recorded press: the pointer held at `position` (pixels, origin top-left) from `frame` for
/// `holdFrames` frames (0: pressed and released within `frame`).
struct ReplayTap {
    std::int64_t frame = 1;
    glm::vec2 position{0.0f};
    std::int64_t holdFrames = 1;
    bool operator==(const ReplayTap&) const = default;
};

/// One recorded button click, just before `frame`.
struct ReplayClick {
    std::int64_t frame = 1;
    std::string buttonName;
    bool operator==(const ReplayClick&) const = default;
};

/// The input of one run and what it came to. Same build + same replay -> same outcome: the game
/// draws all its random numbers from the seeded generator and runs at a fixed frame rate.
///
/// JSON form:
///     {"seed": 7, "stage": 2, "stageName": "Mind the House", "fps": 60, "size": [720, 1280],
///      "frames": 412, "result": "Win",
///      "taps": [{"frame": 30, "x": 360.5, "y": 700, "hold": 1}],
///      "clicks": [{"frame": 200, "button": "RestartButton"}]}
/// "stage" is the index into the stage list that the run starts on; "result" is optional. Shipped
/// replays are named `*.replay` (JSON inside), so that the assets' checks, which load every `.json`
/// file as an asset, pass them by.
struct Replay {
    std::uint64_t seed = 1;
    std::int32_t stage = 0;
    std::string stageName;
    float fps = 60.0f;
    glm::vec2 screenSize{720.0f, 1280.0f};
    /// Frames the run lasted (>= 1).
    std::int64_t frames = 1;
    std::vector<ReplayTap> taps;
    std::vector<ReplayClick> clicks;
    /// The outcome held after the last frame, when it was recorded.
    std::optional<GamePlayController::GameResult> result;
};

/// Name of a result as replays write it ("None", "Win", "Lose", "TimesUp").
std::string GameResultName(GamePlayController::GameResult result);

/// Reads a replay from its text; `name` (the file) starts every message. Each value is checked where
/// it enters: the seed 0..2^64-1, the stage 0..2^31-2, the frame rate 1..1000, the screen 1..16384
/// pixels a side, frames and tap and click frames 1..`maxRunFrames`, holds 0..`maxRunFrames`.
/// @throws ReplayError naming the file, the place and what is wrong.
Replay ParseReplay(std::string_view text, const std::string& name);
/// Reads a replay file: a regular file (a folder, a FIFO or a device is refused, without blocking)
/// of at most 64 MiB. @throws ReplayError for an unreadable file or a malformed replay.
Replay LoadReplay(const std::filesystem::path& file);
/// Writes a replay file (indented JSON) atomically, as the settings are written: the old file stays
/// whole until the new one is complete. @throws ReplayError when it cannot be written (a full disk,
/// a device such as /dev/full, a folder in its place).
void SaveReplay(const Replay& replay, const std::filesystem::path& file);

/// What a played-back replay came to.
struct ReplayOutcome {
    GamePlayController::GameResult result = GamePlayController::GameResult::None;
    std::int64_t frames = 0;
    /// Wall-clock milliseconds of each frame (physics and game logic), in order.
    std::vector<double> frameMilliseconds;
};

/// The session options a replay starts from, on `assetsDir`: its seed, frame rate and screen, and a
/// settings store in memory holding its stage as the stored level.
GameSessionOptions ReplaySessionOptions(const Replay& replay, const std::filesystem::path& assetsDir);

/// Schedules every tap and click of `replay` on `session` (whose frames have not started).
void ScheduleReplay(const Replay& replay, GameSession& session);

/// Plays `replay` headless on the assets in `assetsDir` for its frames and returns the result held
/// then. Log lines go where the engine's log sends them. @throws what `GameSession` throws, and
/// ReplayError when the replay's stage is not in the stage list.
/// Cost: the run's frames, in real physics.
ReplayOutcome PlayReplay(const Replay& replay, const std::filesystem::path& assetsDir);
