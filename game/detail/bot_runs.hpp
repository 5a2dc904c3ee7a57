#pragma once
// How the bot plays one run: a fresh headless session on a shared asset store, played frame by
// frame with the log silenced, and what it tells about a tap or the attempt's settling.

#include "engine/core/asset_store.hpp"
#include "engine/core/log.hpp"
#include "game/game_session.hpp"
#include "game/replay.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace Bot {

using Result = GamePlayController::GameResult;

/// Frames after a win that a run keeps going: the result panel shows 0.5 s after the result is set,
/// and the win must still hold then.
constexpr std::int64_t framesAfterWin = 45;
/// The frame of the first tap of every run: the stage has been on the screen for a third of a second.
constexpr std::int64_t firstTapFrame = 20;
/// Seconds a run that spends its last charge is followed: the fuses, the settling (at most
/// `GamePlayController::settleTimeLimit` after the last blast) and the pause before the panel.
constexpr float lastChargeSeconds = 16.0f;

/// Keeps the log quiet while candidate runs play, restoring the previous sink afterwards.
class QuietLog {
public:
    QuietLog();
    ~QuietLog();
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    std::shared_ptr<Engine::LogSink> _previous;
};

/// The assets the runs play on: the folder, and one store of it that every run shares.
struct Assets {
    std::filesystem::path folder;
    std::shared_ptr<Engine::AssetStore> store;
};

/// The options of a session that plays `replay` on the shared store.
GameSessionOptions SessionOptions(const Replay& replay, const Assets& assets);

/// Whether the attempt can no longer change by itself: no fuse burns, every registered body rests,
/// and the last tap was at least a second and a half ago. (Wanderers never rest: a stage with them
/// is followed to its end.)
bool Settled(GameSession& session, std::int64_t lastTap);

/// How far a run goes.
enum class Until {
    Frame,  ///< to the given frame
    Result, ///< to the given frame or the first frame with a result
};

/// Starts a session for `replay` and runs it to `untilFrame` (or less, see `Until`). A run that
/// ends in a win goes on for `framesAfterWin` more frames, to see that it holds.
std::unique_ptr<GameSession> Run(const Replay& replay, const Assets& assets, std::int64_t untilFrame,
                                 Until until);

/// Runs one frame in which the pointer may be pressed at `tap`, and tells whether that tap did
/// something: placed a charge, or set off a blast on free ground. (A tap that does neither, into the
/// sea or onto plain ground, changes nothing but the start of the clock, so it does not count.)
bool FrameWithTap(GameSession& session, const std::optional<glm::vec2>& tap);

} // namespace Bot
