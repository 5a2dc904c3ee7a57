/*
 * Drives a game session through a window, one frame per `Step`. A step polls the window, merges
 * scripted and live pointers, lets the UI filter the result, stores it in the `LivePointer` the
 * scene samples, runs the session's frame, then draws, takes screenshots and swaps. `State` owns
 * all that lasts for the run, and its `RunScope` member hands the graphics device and input source
 * back when the state is destroyed. `RunWindowed` adds the SDL window, the pacing and the
 * benchmark report around that loop.
 */
#include "render/windowed_run.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/graphics/graphics_device.hpp"
#include "game/game_session.hpp"
#include "render/feedback_effects.hpp"
#include "render/gl_graphics_device.hpp"
#include "render/hud_renderer.hpp"
#include "render/openal_audio_device.hpp"
#include "render/scene_renderer.hpp"
#include "render/screenshot.hpp"
#include "render/sdl_window.hpp"
#include "render/ui_first_pointer.hpp"
#include "stage/camera_target_point.hpp"

#include <algorithm>
#include <chrono>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <thread>

namespace Render {
namespace {

using Clock = std::chrono::steady_clock;

/// The scene's pointer during a windowed run: set by the loop before each frame.
class LivePointer final : public Engine::InputSource {
public:
    Engine::PointerState state;
    // Ignores the frame number: the answer is whatever `Step` stored just before running the
    // session's frame.
    Engine::PointerState Sample(std::int64_t) override { return state; }
};

/// Puts back what the run changed, in the right order, however it ends.
class RunScope {
public:
    // The previous device and source are read in the initialisers, before the body and the
    // `WindowedGame` constructor replace them.
    RunScope(GameSession& session, std::shared_ptr<GlGraphicsDevice> device)
        : _session(session), _device(std::move(device)), _previousDevice(Engine::GraphicsDevice::Current()),
          _previousInput(session.GetScene().GetInput().Source()) {
        Engine::GraphicsDevice::SetCurrent(_device);
    }
    // Shuts the device down while it is still the current one, so the window's context must still
    // exist here.
    ~RunScope() {
        _session.GetScene().GetInput().SetSource(_previousInput);
        _device->Shutdown();
        Engine::GraphicsDevice::SetCurrent(_previousDevice);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    GameSession& _session;
    std::shared_ptr<GlGraphicsDevice> _device;
    std::shared_ptr<Engine::GraphicsDevice> _previousDevice;
    std::shared_ptr<Engine::InputSource> _previousInput;
};

// Takes a copy because `nth_element` reorders it. For an even count it returns the upper of the
// two middle values: {1, 2, 3, 4} gives index 2, which is 3.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// The stage the camera frames, grown a little, is where the shadows fall; none while nothing is framed.
std::optional<SceneLighting::Region> ShadowRegionOf(const Engine::Scene& scene) {
    // The first component that has a measured box wins. The box grows by half a unit along x and z
    // only; its height stays.
    for (const auto& framing : scene.FindComponents<CameraTargetPoint>()) {
        if (const auto& box = framing->StageBox()) {
            const glm::vec3 around(0.5f, 0.0f, 0.5f);
            return SceneLighting::Region{box->min - around, box->max + around};
        }
    }
    return std::nullopt;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

// Member order matters: `device` must exist before `scope` and `sceneRenderer` use it, and since
// destruction runs backwards, the renderers are gone before `scope` shuts the device down.
struct WindowedGame::State {
    State(GameSession& session, Window& window, const WindowedRunOptions& options)
        : session(session), window(window), options(options), device(std::make_shared<GlGraphicsDevice>()),
          scope(session, device), sceneRenderer(device) {}

    GameSession& session;
    Window& window;
    WindowedRunOptions options;
    std::shared_ptr<GlGraphicsDevice> device;
    RunScope scope;
    SceneRenderer sceneRenderer;
    HudRenderer hud;
    std::shared_ptr<LivePointer> live = std::make_shared<LivePointer>();
    Engine::ScriptedInput script;
    // Points into this state's own `options.taps`, so that vector must not change during the run.
    std::multimap<std::int64_t, const ScriptedTap*> namedTaps;
    std::multimap<std::int64_t, std::filesystem::path> shots;
    std::int64_t frames = 0;
    float fps = 60.0f;
    UiFirstPointer uiFirst;
    WindowedRunResult result;
    std::vector<double> frameTimes;
    std::vector<double> drawTimes;
};

WindowedGame::WindowedGame(GameSession& session, Window& window, const WindowedRunOptions& options)
    : _state(std::make_unique<State>(session, window, options)) {
    State& s = *_state;
    session.GetScene().GetInput().SetSource(s.live);
    s.sceneRenderer.SetFeedback(std::make_shared<FeedbackEffects>(session.GetScene()));
    // Walks the stored copy, not the parameter, because the addresses kept in `namedTaps` must
    // outlive the constructor call.
    for (const ScriptedTap& tap : s.options.taps) {
        if (tap.position) {
            s.script.Tap(tap.frame, *tap.position, tap.holdFrames);
        } else {
            s.namedTaps.emplace(tap.frame, &tap);
        }
    }
    for (const ScheduledScreenshot& shot : s.options.screenshots) {
        s.shots.emplace(shot.frame, shot.file);
    }
    s.fps = session.Options().fps;
    s.frames = s.options.frames;
    if (s.options.sound) {
        std::string whyNot;
        std::shared_ptr<OpenAlAudioDevice> audio = OpenAlAudioDevice::Open(whyNot);
        Engine::AudioSystem::Of(session.GetScene()).SetDevice(audio, whyNot);
    } else {
        Engine::AudioSystem::Of(session.GetScene()).SetDevice(nullptr, "this run asked for none");
    }
    // The smaller limit wins, with 0 meaning no limit: with `benchFrames` 300, `frames` of 0 or
    // 500 becomes 300, while 100 stays 100.
    if (s.options.benchFrames > 0 && (s.frames == 0 || s.frames > s.options.benchFrames)) {
        s.frames = s.options.benchFrames;
    }
}

WindowedGame::~WindowedGame() {
    // The device goes with the window; the session may play on without it.
    Engine::AudioSystem::Of(_state->session.GetScene()).SetDevice(nullptr, "the window has closed");
}

bool WindowedGame::Done() const {
    const State& s = *_state;
    return (s.frames != 0 && s.result.frames >= s.frames) || s.window.QuitRequested();
}

// The medians are worked out afresh from all recorded times on each call, so this is not meant for
// every frame.
WindowedRunResult WindowedGame::Result() const {
    WindowedRunResult result = _state->result;
    result.medianFrameMilliseconds = Median(_state->frameTimes);
    result.medianDrawMilliseconds = Median(_state->drawTimes);
    return result;
}

const FrameStats& WindowedGame::SceneStats() const {
    return _state->sceneRenderer.Stats();
}

void WindowedGame::Step() {
    State& s = *_state;
    GameSession& session = s.session;
    Engine::Scene& scene = session.GetScene();
    Window& window = s.window;
    const WindowedRunOptions& options = s.options;
    const Clock::time_point start = Clock::now();
    window.PollEvents();
    if (window.TakeFocusLost()) {
        session.PauseForFocusLoss();
    }
    // At least 1x1, so that a window with no drawing area cannot lead to a division by a zero
    // size.
    const glm::ivec2 drawable = glm::max(window.DrawableSize(), glm::ivec2(1));
    // Named taps find their objects on the screen the window has, whatever size it opened at.
    session.SetScreenSize(glm::vec2(drawable));
    // The number of the frame that `session.Frame()` runs below; taps are looked up by it before
    // the frame starts.
    const std::int64_t next = session.FrameNumber() + 1;

    // Resolved before the script is sampled, so a tap placed here already counts in this frame.
    for (auto [tap, end] = s.namedTaps.equal_range(next); tap != end; ++tap) {
        if (const auto position = session.ScreenPositionOf(tap->second->objectName)) {
            s.script.Tap(next, *position, tap->second->holdFrames);
        } else {
            // Throws when the scene has no object of that name, which ends the run. Getting past
            // it means the object exists but has no screen position, and that is only logged.
            session.RequireObjectNamed("Tap", next, tap->second->objectName);
            Engine::Log::Error("Tap at frame {0}: no object named {1} on the screen", next,
                               tap->second->objectName);
        }
    }
    const Engine::PointerState scripted = s.script.Sample(next);
    const Engine::PointerState device = window.Pointer();
    const bool scriptActs = scripted.held || scripted.pressed;
    // Either source can hold or press, but a script that acts decides the position: with the mouse
    // held at (10, 10) and a tap at (200, 300), the scene gets one pointer at (200, 300).
    const Engine::PointerState raw{scripted.held || device.held,
                                   scriptActs ? scripted.position : device.position,
                                   scripted.pressed || device.pressed};
    // Must run once per step and before the session's frame: the filter compares with its previous
    // call, and the scene reads `live` during the frame.
    s.live->state = s.uiFirst.Filter(scene, raw, glm::vec2(drawable));

    session.Frame();

    const Clock::time_point drawStart = Clock::now();
    // Set after the session's frame, so the shadows follow the stage box as that frame left it.
    s.sceneRenderer.Lighting().shadowRegion = ShadowRegionOf(scene);
    s.sceneRenderer.Draw(scene, drawable);
    s.hud.Draw(scene, drawable, 1.0f / s.fps);
    s.result.drawCalls = s.sceneRenderer.Stats().drawCalls + s.hud.DrawCalls();
    if (options.benchFrames > 0) {
        // OpenGL may queue commands; without waiting for them the time would cover little more
        // than issuing the calls.
        glFinish();
        s.drawTimes.push_back(Milliseconds(Clock::now() - drawStart));
    }
    // Read before the swap, after which the back buffer's content is undefined. `FrameNumber()`
    // now names the frame just run, and several files may ask for the same one.
    for (auto [shot, end] = s.shots.equal_range(session.FrameNumber()); shot != end; ++shot) {
        WritePng(ReadFramebuffer(drawable), shot->second);
        Engine::Log::Info("Screenshot of frame {0}: {1}", session.FrameNumber(), shot->second.string());
    }
    window.SwapBuffers();
    ++s.result.frames;
    if (options.benchFrames > 0) {
        // Covers the whole step, including screenshots and any wait for the display in the swap,
        // but not the pacing sleep in `RunWindowed`.
        s.frameTimes.push_back(Milliseconds(Clock::now() - start));
    }
}

WindowedRunResult RunWindowed(GameSession& session, const WindowedRunOptions& options) {
    // Declared before `game` so that it is destroyed after it: the device's shutdown needs the
    // window's context.
    SdlWindow window(options.window);
    WindowedGame game(session, window, options);
    const float fps = session.Options().fps;
    const auto frameBudget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    while (!game.Done()) {
        const Clock::time_point start = Clock::now();
        game.Step();
        if (options.paced) {
            // Sleeps only for what is left of the budget: at 60 frames per second, a 10 ms step
            // leaves about 6.7 ms. A step that overran returns at once, and the lost time is not
            // made up.
            std::this_thread::sleep_until(start + frameBudget);
        }
    }

    const WindowedRunResult result = game.Result();
    if (options.benchFrames > 0) {
        const glm::ivec2 drawable = window.DrawableSize();
        const FrameStats& scene = game.SceneStats();
        fmt::print("render bench: {} frames at {}x{}: median frame {:.2f} ms, median drawing {:.2f} ms, "
                   "{} draw calls per frame ({} scene, {} HUD), {} objects drawn\n",
                   result.frames, drawable.x, drawable.y, result.medianFrameMilliseconds,
                   result.medianDrawMilliseconds, result.drawCalls, scene.drawCalls,
                   result.drawCalls - scene.drawCalls, scene.meshObjects);
        std::fflush(stdout);
    }
    return result;
}

} // namespace Render
