// blastwater in the browser: the same game session and windowed frame as the desktop program, on a
// canvas of the page, with DATA_DIR kept in the browser's storage. The page (web/shell/index.html)
// loads this module and its packed assets, then the game runs one frame per animation frame.
//
// The page's address may carry `?level=N` (start at stage N, 1-based, instead of the stored one),
// `?title=0` (start in play, without the title screen), `?bench=N` (run N frames as fast as the
// browser draws and print their times to the console, see ReportBench) and
// `?hold=N` (stop before frame N + 1 until the test says go on, see `bw_hold_at_frame`), for
// measuring and testing; a player's page has none of them.
#include "engine/core/log.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_session.hpp"
#include "render/windowed_run.hpp"
#include "web/src/browser_storage.hpp"
#include "web/src/web_window.hpp"

#include <algorithm>
#include <cstdint>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <exception>
#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The page's own hooks (index.html): the first frame is up, or the game stopped with a message.
// (JavaScript, which clang-format would mangle.)
// clang-format off
EM_JS(void, bw_page_started, (), {
    if (Module.onGameStarted) {
        Module.onGameStarted();
    }
});
EM_JS(void, bw_page_failed, (const char* message), {
    const text = UTF8ToString(message);
    console.error("Blastwater: " + text);
    if (Module.onGameFailed) {
        Module.onGameFailed(text);
    }
});
// A whole-number parameter of the page's address, or `fallback`.
EM_JS(int, bw_page_parameter, (const char* name, int fallback), {
    const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
    const number = value == null ? NaN : Number(value);
    return Number.isInteger(number) ? number : fallback;
});
// clang-format on

struct Game {
    std::unique_ptr<Web::WebWindow> window;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<Render::WindowedGame> frames;
    std::int64_t benchFrames = 0;
    std::vector<double> frameIntervals;
    std::int64_t holdAt = 0;
    double lastTime = 0.0;
    double owed = 0.0;
    bool started = false;
};

Game& TheGame() {
    static Game game;
    return game;
}

void Stop(const std::string& message) {
    bw_page_failed(message.c_str());
    Game& game = TheGame();
    game.frames.reset();
    game.session.reset();
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Two views of a frame's time. The frame's own, as the desktop's bench times it: from taking the
// input to glFinish after the drawing; but a browser's finish waits only until its GPU process has
// the commands, not until they are drawn. And the pace of the animation frames, running
// unthrottled, which the drawing in the GPU process sets: the figure to hold against the desktop's.
void ReportBench(const Game& game) {
    const Render::WindowedRunResult result = game.frames->Result();
    const glm::ivec2 drawable = game.window->DrawableSize();
    double total = 0.0;
    for (const double interval : game.frameIntervals) {
        total += interval;
    }
    const double mean =
        game.frameIntervals.empty() ? 0.0 : total / static_cast<double>(game.frameIntervals.size());
    Engine::Log::Info(fmt::format("render bench: {} frames at {}x{}: median frame {:.2f} ms, median drawing "
                                  "{:.2f} ms, {} draw calls per frame; animation frames every {:.2f} ms "
                                  "(median {:.2f} ms)",
                                  result.frames, drawable.x, drawable.y, result.medianFrameMilliseconds,
                                  result.medianDrawMilliseconds, result.drawCalls, mean,
                                  Median(game.frameIntervals)));
}

// One animation frame. The game's frames are of a fixed length (1 / fps of game time), so on a
// display faster than the game's rate some animation frames run none; a display slower than it
// slows the game down rather than running frames in bursts.
EM_BOOL OnAnimationFrame(double time, void*) {
    Game& game = TheGame();
    if (!game.frames) {
        return EM_FALSE;
    }
    if (game.holdAt > 0 && game.session->FrameNumber() >= game.holdAt) {
        game.lastTime = time;
        return EM_TRUE;
    }
    const double budget = 1000.0 / static_cast<double>(game.session->Options().fps);
    if (game.benchFrames == 0 && game.started) {
        game.owed = std::min(game.owed + (time - game.lastTime), 2.0 * budget);
        game.lastTime = time;
        // A little early is on time: animation frames jitter around the display's period.
        if (game.owed < 0.75 * budget) {
            return EM_TRUE;
        }
        game.owed = std::max(game.owed - budget, 0.0);
    }
    if (game.benchFrames > 0 && game.started) {
        game.frameIntervals.push_back(time - game.lastTime);
    }
    game.lastTime = time;
    try {
        game.frames->Step();
    } catch (const std::exception& error) {
        Stop(fmt::format("the game failed at frame {}: {}", game.session->FrameNumber(), error.what()));
        return EM_FALSE;
    }
    if (!game.started) {
        game.started = true;
        bw_page_started();
    }
    if (game.frames->Done()) {
        ReportBench(game);
        game.frames.reset();
        return EM_FALSE;
    }
    return EM_TRUE;
}

void Start() {
    Game& game = TheGame();
    try {
        game.window = std::make_unique<Web::WebWindow>("#canvas");
        GameSessionOptions options;
        options.assetsDir = "/assets";
        options.screenSize = glm::vec2(game.window->DrawableSize());
        options.settings = std::make_shared<Engine::SettingsStore>(Web::BrowserStorage::folder);
        options.analytics = std::make_shared<Engine::JsonLinesAnalytics>(Web::BrowserStorage::folder);
        if (const int level = bw_page_parameter("level", 0); level > 0) {
            options.settings->WriteInt("level", level - 1);
        }
        // A player's page starts on the title; `?title=0` starts in play, as a script does.
        options.title = bw_page_parameter("title", 1) != 0;
        game.session = std::make_unique<GameSession>(options);

        Render::WindowedRunOptions run;
        run.window.size = game.window->DrawableSize();
        game.benchFrames = std::max(bw_page_parameter("bench", 0), 0);
        run.benchFrames = game.benchFrames;
        run.paced = false;
        run.sound = true;
        game.holdAt = std::max(bw_page_parameter("hold", 0), 0);
        game.frames = std::make_unique<Render::WindowedGame>(*game.session, *game.window, run);
    } catch (const std::exception& error) {
        Stop(std::string("cannot start the game: ") + error.what());
        return;
    }
    emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
}

} // namespace

// Hooks for the browser test, which plays the page as a person would, but must give its taps at the
// frames of a replay however fast the machine is.

/// The game's frame number (0 before the first frame).
extern "C" EMSCRIPTEN_KEEPALIVE int bw_frame_number() {
    const Game& game = TheGame();
    return game.session ? static_cast<int>(game.session->FrameNumber()) : 0;
}

/// While the game's frame number is at least `frame`, animation frames run no game frame (input
/// waits for the next one); 0 lets the game run on.
extern "C" EMSCRIPTEN_KEEPALIVE void bw_hold_at_frame(int frame) {
    TheGame().holdAt = std::max(frame, 0);
}

/// Where the named object shows on the canvas, as "x,y" in drawing pixels, or "" when it is not
/// shown (see `GameSession::ScreenPositionOf`). The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bw_locate(const char* name) {
    static std::string text;
    text.clear();
    const Game& game = TheGame();
    if (game.session && name != nullptr) {
        if (const auto position = game.session->ScreenPositionOf(name)) {
            text = fmt::format("{},{}", position->x, position->y);
        }
    }
    return text.c_str();
}

int main() {
    Web::BrowserStorage::Open(Start);
    // The runtime stays alive after main returns: the storage's callback starts the game.
    return 0;
}
