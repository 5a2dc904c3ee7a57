// blastwater: the game. It opens a window and plays (mouse or touch), or with --headless runs frames
// at a fixed rate with scripted taps and clicks; either way it writes the log to standard output,
// keeps the level in DATA_DIR/settings.json and appends analytics to DATA_DIR/analytics.jsonl.
//
// Exit status: 0 after the frames ran, 2 for bad arguments or assets, 1 when the game fails while
// running. --autoplay exits 1 when a stage was not won; --replay exits 1 when the outcome differs.
#include "app/blastwater_command_line.hpp"
#include "app/blastwater_options.hpp"
#include "app/blastwater_play_modes.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/log.hpp"
#include "engine/util/data_dir.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_session.hpp"
#ifdef BW_HAS_WINDOW
#include "app/window_loader.hpp"
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int exitBadInput = 2;
constexpr int exitFailed = 1;

int Fail(int status, const std::string& message) {
    std::cerr << "blastwater: " << message << '\n';
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const CommandLineResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.line) {
        std::cout << parsed.out;
        std::cerr << parsed.err;
        return parsed.exitStatus;
    }
    const CommandLine& line = *parsed.line;

    // The bot and the replays play without a window.
    const bool headless = line.headless || line.autoplay || !line.replay.empty();
    if (headless && !line.screenshots.empty()) {
        return Fail(exitBadInput, std::string("--screenshot draws the window's picture; there is none ") +
                                      (line.headless ? "with --headless"
                                                     : "with --autoplay or --replay, which run headless"));
    }

    GameSessionOptions options;
    options.screenSize = line.screenSize;
    const std::vector<TapRequest>& taps = line.taps;
    const std::vector<ClickRequest>& clicks = line.clicks;
    if (line.assets.empty()) {
        const auto found = FindAssetsFolder(ProgramFile(argv[0]));
        if (!found) {
            return Fail(exitBadInput, "no assets folder found in the program's installed place, beside it or "
                                      "in the source tree it was built from; give --assets");
        }
        options.assetsDir = *found;
    } else {
        options.assetsDir = line.assets;
    }
    options.fps = line.fps;
    options.seed = line.seed;
    options.mute = line.mute;
    const std::optional<std::filesystem::path> record =
        line.record.empty() ? std::nullopt : std::optional<std::filesystem::path>(line.record);
    if (line.autoplay || !line.replay.empty()) {
        AutoplayRequest request;
        request.recordFolder = record;
        if (!line.table.empty()) {
            request.tableFile = std::filesystem::path(line.table);
        }
        request.stage = line.autoplayStage;
        request.randomRuns = line.randomRuns;
        request.jobs = line.jobs;
        try {
            return line.autoplay ? RunAutoplay(options, request)
                                 : RunReplayFile(line.replay, options.assetsDir);
        } catch (const Engine::AssetError& error) {
            return Fail(exitBadInput, std::string("bad assets: ") + error.what());
        } catch (const std::exception& error) {
            return Fail(exitFailed, error.what());
        }
    }

    std::unique_ptr<GameSession> session;
    try {
        const auto dataDir = Engine::DataDir(line.dataDir);
        options.settings = std::make_shared<Engine::SettingsStore>(dataDir);
        options.analytics = std::make_shared<Engine::JsonLinesAnalytics>(dataDir);
        // A person at a window starts on the title; a script keeps the frames it was written for.
        const bool scriptedWindow = line.framesGiven || !line.screenshots.empty() || line.benchFrames > 0 ||
                                    !taps.empty() || !clicks.empty();
        options.title = line.title || (!headless && !scriptedWindow);
        session = std::make_unique<GameSession>(options);
    } catch (const Engine::AssetError& error) {
        return Fail(exitBadInput, std::string("bad assets: ") + error.what());
    } catch (const std::exception& error) {
        return Fail(exitBadInput, std::string("cannot start the game: ") + error.what());
    }

    if (!headless) {
#ifndef BW_HAS_WINDOW
        return Fail(exitBadInput, "this build has no window (render/ was left out); run with --headless");
#else
        Render::WindowedRunOptions run;
        run.window.size = glm::ivec2(options.screenSize);
        // A person plays until the window closes; --frames, screenshots and benchmarks make a script.
        const bool scripted = line.framesGiven || !line.screenshots.empty() || line.benchFrames > 0;
        run.frames = scripted ? line.frames : 0;
        run.paced = !scripted || line.realtime;
        run.sound = true;
        // Without a display a scripted run still draws, in a hidden window (SDL's off-screen driver).
        run.window.hidden =
            scripted && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
        // A window taller than the screen would cut the HUD off; --size is taken as it is.
        run.window.fitToDisplay = !line.sizeGiven && !run.window.hidden;
        run.benchFrames = line.benchFrames;
        if (line.samples >= 0) {
            run.window.multisamples = line.samples;
            run.window.multisampleInSoftware = true;
        }
        for (const auto& tap : taps) {
            run.taps.push_back({tap.frame, tap.position, tap.objectName, tap.holdFrames});
        }
        for (const auto& click : clicks) {
            session->ScheduleClick(click.frame, click.buttonName);
        }
        for (const auto& screenshot : line.screenshots) {
            run.screenshots.push_back({screenshot.frame, screenshot.path});
        }
        Render::WindowedPlayFunction play = nullptr;
        try {
            play = LoadWindowedPlay(ProgramFile(argv[0]));
        } catch (const WindowLoadError& error) {
            return Fail(exitBadInput,
                        std::string("cannot open a window (") + error.what() + "); run with --headless");
        }
        Render::WindowedPlayOutcome outcome;
        play(*session, run, outcome);
        switch (outcome.status) {
        case Render::WindowedPlayStatus::Ran:
            Engine::Log::Info("Ran {0} frames", outcome.frames);
            break;
        case Render::WindowedPlayStatus::UnknownName:
            return Fail(exitBadInput, outcome.message);
        case Render::WindowedPlayStatus::NoWindow:
            return Fail(exitBadInput, "cannot open a window (" + outcome.message +
                                          "); run with --headless, or under xvfb-run");
        case Render::WindowedPlayStatus::Failed:
            return Fail(exitFailed, outcome.message);
        }
        return 0;
#endif
    }

    return RunHeadless(*session, taps, clicks, line.frames, record);
}
