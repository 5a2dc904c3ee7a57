// blastwater: the game. This version runs headless only: it loads the game scene, runs frames at a
// fixed rate with scripted taps and clicks, writes the log to standard output, keeps the level in
// DATA_DIR/settings.json and appends analytics to DATA_DIR/analytics.jsonl.
//
// Exit status: 0 after the frames ran, 2 for bad arguments or assets, 1 when the game fails while
// running.
#include "app/blastwater_options.hpp"
#include "engine/core/asset_error.hpp"
#include "engine/core/log.hpp"
#include "engine/util/data_dir.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_session.hpp"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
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
};

int Fail(int status, const std::string& message) {
    std::cerr << "blastwater: " << message << '\n';
    return status;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Blastwater: tap objects to place charges and blow the stage into the water."};
    CommandLine line;
    app.add_flag("--headless", line.headless, "Run without a window");
    app.add_option("--frames", line.frames, "Frames to run (default 600)")->check(CLI::Range(1, 100'000'000));
    app.add_option("--fps", line.fps, "Fixed frame rate, frames per second (default 60)")
        ->check(CLI::Range(1.0f, 1000.0f));
    app.add_option("--seed", line.seed, "Seed of the random numbers (default 1)");
    app.add_option("--data-dir", line.dataDir, "Where the settings and analytics are kept");
    app.add_option("--assets", line.assets, "The assets folder (default: the repository's assets/)");
    app.add_option("--size", line.size, "Screen size WxH in pixels (default 720x1280)");
    app.add_option("--tap", line.taps, "FRAME:X,Y[+HOLD] or FRAME:@NAME: hold the pointer there");
    app.add_option("--click", line.clicks, "FRAME:NAME: click a UI button by name before that frame");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return exitBadInput;
    }

    if (!line.headless) {
        return Fail(exitBadInput, "the window comes in a later version; run with --headless");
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
            const auto found = FindAssetsFolder(argv[0]);
            if (!found) {
                throw UsageError(
                    "no assets folder found near the program or the working folder; give --assets");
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

    std::unique_ptr<GameSession> session;
    try {
        const auto dataDir = Engine::DataDir(line.dataDir);
        options.settings = std::make_shared<Engine::SettingsStore>(dataDir);
        options.analytics = std::make_shared<Engine::JsonLinesAnalytics>(dataDir);
        session = std::make_unique<GameSession>(options);
    } catch (const Engine::AssetError& error) {
        return Fail(exitBadInput, std::string("bad assets: ") + error.what());
    } catch (const std::exception& error) {
        return Fail(exitBadInput, std::string("cannot start the game: ") + error.what());
    }

    for (const auto& tap : taps) {
        if (tap.position) {
            session->ScheduleTap(tap.frame, *tap.position, tap.holdFrames);
        } else {
            session->ScheduleTapAt(tap.frame, tap.objectName, tap.holdFrames);
        }
    }
    for (const auto& click : clicks) {
        session->ScheduleClick(click.frame, click.buttonName);
    }
    try {
        for (std::int64_t frame = 0; frame < line.frames; ++frame) {
            session->Frame();
        }
    } catch (const std::exception& error) {
        return Fail(exitFailed, std::string("the game failed at frame ") +
                                    std::to_string(session->FrameNumber()) + ": " + error.what());
    }
    Engine::Log::Info("Ran {0} frames", line.frames);
    return 0;
}
