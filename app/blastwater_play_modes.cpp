#include "app/blastwater_play_modes.hpp"

#include "engine/core/log.hpp"
#include "game/autoplay.hpp"
#include "game/game_play_controller.hpp"
#include "game/replay.hpp"

#include <algorithm>
#include <exception>
#include <fmt/format.h>
#include <iostream>
#include <map>

int RunHeadless(GameSession& session, const std::vector<TapRequest>& taps,
                const std::vector<ClickRequest>& clicks, std::int64_t frames,
                const std::optional<std::filesystem::path>& recordFile) {
    Replay record;
    record.seed = session.Options().seed;
    record.fps = session.Options().fps;
    record.screenSize = session.Options().screenSize;
    record.stage = session.Controller().currentStageIndex();
    if (session.Controller().currentStage) {
        record.stageName = session.Controller().currentStage->DisplayName();
    }
    std::multimap<std::int64_t, TapRequest> named;
    for (const auto& tap : taps) {
        if (tap.position) {
            session.ScheduleTap(tap.frame, *tap.position, tap.holdFrames);
            record.taps.push_back({tap.frame, *tap.position, tap.holdFrames});
        } else {
            named.emplace(tap.frame, tap);
        }
    }
    for (const auto& click : clicks) {
        session.ScheduleClick(click.frame, click.buttonName);
        record.clicks.push_back({click.frame, click.buttonName});
    }
    try {
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            const std::int64_t next = session.FrameNumber() + 1;
            for (auto [tap, end] = named.equal_range(next); tap != end; ++tap) {
                if (const auto position = session.ScreenPositionOf(tap->second.objectName)) {
                    session.ScheduleTap(next, *position, tap->second.holdFrames);
                    record.taps.push_back({next, *position, tap->second.holdFrames});
                } else {
                    session.RequireObjectNamed("Tap", next, tap->second.objectName);
                    Engine::Log::Error("Tap at frame {0}: no object named {1} on the screen", next,
                                       tap->second.objectName);
                }
            }
            session.Frame();
        }
    } catch (const UnknownNameError& error) {
        std::cerr << "blastwater: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "blastwater: the game failed at frame " << session.FrameNumber() << ": " << error.what()
                  << '\n';
        return 1;
    }
    Engine::Log::Info("Ran {0} frames", frames);
    if (recordFile) {
        record.frames = session.FrameNumber();
        record.result = session.Controller().gameResult;
        try {
            SaveReplay(record, *recordFile);
        } catch (const ReplayError& error) {
            std::cerr << "blastwater: " << error.what() << '\n';
            return 1;
        }
    }
    return 0;
}

int RunAutoplay(const GameSessionOptions& options, const std::optional<std::filesystem::path>& recordFolder,
                std::int32_t stages) {
    AutoplayOptions bot;
    bot.assetsDir = options.assetsDir;
    bot.seed = options.seed;
    bot.fps = options.fps;
    bot.screenSize = options.screenSize;
    Autoplay autoplay(bot);
    if (recordFolder) {
        std::filesystem::create_directories(*recordFolder);
    }
    bool allWon = true;
    const std::int32_t count = stages > 0 ? std::min(stages, autoplay.StageCount()) : autoplay.StageCount();
    std::cout << fmt::format("{:<5} {:<20} {:<4} {:>4} {:>6} {:>10} {:>9}\n", "stage", "name", "won", "taps",
                             "frames", "median ms", "worst ms");
    for (std::int32_t index = 0; index < count; ++index) {
        const AutoplayResult result = autoplay.PlayStage(index);
        allWon = allWon && result.won;
        std::cout << fmt::format("{:<5} {:<20} {:<4} {:>4} {:>6} {:>10.3f} {:>9.3f}\n", index + 1,
                                 result.stageName, result.won ? "yes" : "no", result.replay.taps.size(),
                                 result.replay.frames, result.medianFrameMilliseconds,
                                 result.worstFrameMilliseconds)
                  << std::flush;
        if (recordFolder) {
            SaveReplay(result.replay, *recordFolder / fmt::format("stage{:02d}.replay", index + 1));
        }
    }
    return allWon ? 0 : 1;
}

int RunReplayFile(const std::filesystem::path& file, const std::filesystem::path& assetsDir) {
    Replay replay;
    try {
        replay = LoadReplay(file);
    } catch (const ReplayError& error) {
        std::cerr << "blastwater: " << error.what() << '\n';
        return 2;
    }
    ReplayOutcome outcome;
    try {
        outcome = PlayReplay(replay, assetsDir);
    } catch (const UnknownNameError& error) {
        std::cerr << "blastwater: " << file.string() << ": " << error.what() << '\n';
        return 2;
    } catch (const ReplayError& error) {
        std::cerr << "blastwater: " << file.string() << ": " << error.what() << '\n';
        return 2;
    }
    const bool same = !replay.result || *replay.result == outcome.result;
    std::cout << fmt::format("Replay {0}: stage {1} {2}, {3} after {4} frames{5}\n", file.string(),
                             replay.stage + 1, replay.stageName, GameResultName(outcome.result),
                             outcome.frames,
                             same ? "" : " (recorded " + GameResultName(*replay.result) + ")");
    return same ? 0 : 1;
}
