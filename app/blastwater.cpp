// blastwater: the game. It opens a window and plays (mouse or touch), or with --headless runs frames
// at a fixed rate with scripted taps and clicks; either way it writes the log to standard output,
// keeps the level in DATA_DIR/settings.json and appends analytics to DATA_DIR/analytics.jsonl.
//
// Exit status: 0 after the frames ran, 2 for bad arguments or assets, 1 when the game fails while
// running. --autoplay exits 1 when a stage was not won; --replay exits 1 when the outcome differs.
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

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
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

struct CommandLine {
    bool headless = false;
    std::int64_t frames = 600;
    float fps = 60.0f;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string assets;
    std::string size = "720x1280";
    std::vector<std::string> taps;
    std::vector<std::string> clicks;
    std::vector<std::string> screenshots;
    std::int64_t benchFrames = 0;
    int samples = -1;
    bool autoplay = false;
    std::int32_t stage = 0;
    int randomRuns = 64;
    int jobs = 1;
    std::string table;
    std::string record;
    std::string replay;
    bool title = false;
    bool mute = false;
    bool realtime = false;
};

int Fail(int status, const std::string& message) {
    std::cerr << "blastwater: " << message << '\n';
    return status;
}

// Says what a number option expects, before the range check or the conversion says something
// less helpful about text that is no number at all.
CLI::Validator NumberExpected(bool whole) {
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            const bool digitsOnly =
                !text.empty() && std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
            const bool number = whole ? digitsOnly && text != "-"
                                      : std::from_chars(text.data(), end, value).ptr == end && !text.empty();
            return number ? std::string()
                          : std::string(whole ? "a whole number" : "a number") + " is expected, got \"" +
                                text + "\"";
        },
        whole ? "INT" : "NUMBER", whole ? "whole number" : "number");
}

constexpr const char* dataFolderHelp =
    "Data folder: --data-dir, else $XDG_DATA_HOME/blastwater, else ~/.local/share/blastwater. It holds\n"
    "  settings.json    the stage to play, kept when the player presses the result panel's button\n"
    "                   after a win; beside it the furthest stage reached, each stage's best stars,\n"
    "                   whether the tutorial was shown and the sound switch\n"
    "  analytics.jsonl  one line per analytics report\n"
    "To start again from the first stage, delete settings.json (or play with a fresh --data-dir).";

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Blastwater: tap objects to place charges and blow the stage into the water."};
    app.footer(dataFolderHelp);
    app.set_version_flag("--version", std::string("blastwater ") + BW_VERSION, "Print the version and exit");
    CommandLine line;
    app.add_flag("--headless", line.headless, "Run without a window");
    app.add_option("--frames", line.frames, "Frames to run (default 600)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(1, 100'000'000));
    app.add_option("--fps", line.fps, "Fixed frame rate, frames per second (default 60)")
        ->check(NumberExpected(false))
        ->check(CLI::Range(1.0f, 1000.0f));
    app.add_option("--seed", line.seed, "Seed of the random numbers (default 1)")
        ->check(NumberExpected(true));
    app.add_option("--data-dir", line.dataDir, "Where the settings and analytics are kept");
    app.add_option(
        "--assets", line.assets,
        "The assets folder (default: the one installed with the program, the one beside or above it, "
        "or that of the source tree it was built from)");
    app.add_option("--size", line.size,
                   "Screen size WxH in pixels (default 720x1280; a window without --size shrinks to "
                   "the largest 9:16 that fits the display)");
    app.add_option("--tap", line.taps,
                   "FRAME:X,Y[+HOLD] or FRAME:@NAME: hold the pointer there for HOLD frames (default 1; "
                   "0 releases it within the frame)");
    app.add_option("--click", line.clicks, "FRAME:NAME: click a UI button by name before that frame");
    app.add_option("--screenshot", line.screenshots, "FRAME:PATH: write that frame as a PNG (window mode)");
    app.add_option("--bench-frames", line.benchFrames, "Time N frames in the window; print the median")
        ->check(NumberExpected(true))
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{100'000'000}));
    app.add_option("--samples", line.samples,
                   "Samples per pixel for smooth edges (window mode; default 4, none on a software renderer)")
        ->check(CLI::Range(0, 16));
    app.add_flag("--autoplay", line.autoplay,
                 "A bot plays every stage in turn (runs headless) and prints the difficulty table; exit 1 "
                 "if one is not won or a rule of the list is broken");
    app.add_option("--stage", line.stage, "With --autoplay: only this stage (1-based)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(1, 100'000));
    app.add_option("--random-runs", line.randomRuns,
                   "With --autoplay: seeded random tap sequences played on each stage (default 64)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(0, 100'000));
    app.add_option("--jobs", line.jobs,
                   "With --autoplay: worker processes playing stages side by side (default 1)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(1, 256));
    app.add_option(
        "--table", line.table,
        "With --autoplay on every stage: write the difficulty table, with the content hash, to PATH");
    app.add_option("--record", line.record,
                   "Write the run's taps and clicks as a replay to PATH (with --autoplay: a folder, one "
                   "stageNN.replay per stage)");
    app.add_option("--replay", line.replay,
                   "Play the replay at PATH back (runs headless) and check its outcome")
        ->excludes("--autoplay");
    app.add_flag("--title", line.title,
                 "Start on the title screen, with the first stage's tutorial when it is due (a player's "
                 "window always does; scripted and headless runs skip both unless asked, so their frames "
                 "stay as recorded)");
    app.add_flag("--mute", line.mute, "Start with the sound off (the stored sound switch stays as it is)");
    app.add_flag(
        "--realtime", line.realtime,
        "Run a scripted window run at its frame rate in real time, as a player's is (for its sound)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return exitBadInput;
    }

    // The bot and the replays play without a window.
    const bool headless = line.headless || line.autoplay || !line.replay.empty();
    if (headless && !line.screenshots.empty()) {
        return Fail(exitBadInput, std::string("--screenshot draws the window's picture; there is none ") +
                                      (line.headless ? "with --headless"
                                                     : "with --autoplay or --replay, which run headless"));
    }

    GameSessionOptions options;
    std::vector<TapRequest> taps;
    std::vector<ClickRequest> clicks;
    try {
        options.screenSize = ParseScreenSize(line.size);
        for (const auto& text : line.taps) {
            taps.push_back(ParseTap(text));
        }
        for (const auto& text : line.clicks) {
            clicks.push_back(ParseClick(text));
        }
        if (line.assets.empty()) {
            const auto found = FindAssetsFolder(ProgramFile(argv[0]));
            if (!found) {
                throw UsageError("no assets folder found in the program's installed place, beside it or "
                                 "in the source tree it was built from; give --assets");
            }
            options.assetsDir = *found;
        } else {
            options.assetsDir = line.assets;
        }
    } catch (const UsageError& error) {
        return Fail(exitBadInput, error.what());
    }
    options.fps = line.fps;
    options.seed = line.seed;
    options.mute = line.mute;
    const std::optional<std::filesystem::path> record =
        line.record.empty() ? std::nullopt : std::optional<std::filesystem::path>(line.record);
    const bool autoplayOnly = app.count("--stage") > 0 || app.count("--random-runs") > 0 ||
                              app.count("--jobs") > 0 || app.count("--table") > 0;
    if (autoplayOnly && !line.autoplay) {
        return Fail(exitBadInput, "--stage, --random-runs, --jobs and --table go with --autoplay");
    }
    if (app.count("--table") > 0 && app.count("--stage") > 0) {
        return Fail(exitBadInput, "--table writes the table of every stage; it does not go with --stage");
    }
    if (line.autoplay || !line.replay.empty()) {
        AutoplayRequest request;
        request.recordFolder = record;
        if (!line.table.empty()) {
            request.tableFile = std::filesystem::path(line.table);
        }
        if (app.count("--stage") > 0) {
            request.stage = line.stage;
        }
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
        const bool scriptedWindow = app.count("--frames") > 0 || !line.screenshots.empty() ||
                                    line.benchFrames > 0 || !taps.empty() || !clicks.empty();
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
        const bool scripted = app.count("--frames") > 0 || !line.screenshots.empty() || line.benchFrames > 0;
        run.frames = scripted ? line.frames : 0;
        run.paced = !scripted || line.realtime;
        run.sound = true;
        // Without a display a scripted run still draws, in a hidden window (SDL's off-screen driver).
        run.window.hidden =
            scripted && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
        // A window taller than the screen would cut the HUD off; --size is taken as it is.
        run.window.fitToDisplay = app.count("--size") == 0 && !run.window.hidden;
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
        for (const auto& text : line.screenshots) {
            const auto colon = text.find(':');
            try {
                run.screenshots.push_back({std::stoll(text.substr(0, colon)), text.substr(colon + 1)});
            } catch (const std::exception&) {
                return Fail(exitBadInput, "--screenshot wants FRAME:PATH, got " + text);
            }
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
