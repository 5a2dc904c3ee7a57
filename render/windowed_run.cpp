#include "render/windowed_run.hpp"

#include "engine/core/log.hpp"
#include "engine/graphics/graphics_device.hpp"
#include "game/game_session.hpp"
#include "render/gl_graphics_device.hpp"
#include "render/hud_renderer.hpp"
#include "render/scene_renderer.hpp"
#include "render/screenshot.hpp"
#include "render/sdl_window.hpp"
#include "render/ui_first_pointer.hpp"

#include <algorithm>
#include <chrono>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <map>
#include <thread>

namespace Render {
namespace {

using Clock = std::chrono::steady_clock;

/// The scene's pointer during a windowed run: set by the loop before each frame.
class LivePointer final : public Engine::InputSource {
public:
    Engine::PointerState state;
    Engine::PointerState Sample(std::int64_t) override { return state; }
};

/// Puts back what the run changed, in the right order, however it ends.
class RunScope {
public:
    RunScope(GameSession& session, std::shared_ptr<GlGraphicsDevice> device)
        : _session(session), _device(std::move(device)), _previousDevice(Engine::GraphicsDevice::Current()),
          _previousInput(session.GetScene().GetInput().Source()) {
        Engine::GraphicsDevice::SetCurrent(_device);
    }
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

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

WindowedRunResult RunWindowed(GameSession& session, const WindowedRunOptions& options) {
    SdlWindow window(options.window);
    auto device = std::make_shared<GlGraphicsDevice>();
    RunScope scope(session, device);
    SceneRenderer sceneRenderer(device);
    HudRenderer hud;

    Engine::Scene& scene = session.GetScene();
    auto live = std::make_shared<LivePointer>();
    scene.GetInput().SetSource(live);

    Engine::ScriptedInput script;
    std::multimap<std::int64_t, const ScriptedTap*> namedTaps;
    for (const ScriptedTap& tap : options.taps) {
        if (tap.position) {
            script.Tap(tap.frame, *tap.position, tap.holdFrames);
        } else {
            namedTaps.emplace(tap.frame, &tap);
        }
    }
    std::multimap<std::int64_t, std::filesystem::path> shots;
    for (const ScheduledScreenshot& shot : options.screenshots) {
        shots.emplace(shot.frame, shot.file);
    }

    const float fps = session.Options().fps;
    const auto frameBudget =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    std::int64_t frames = options.frames;
    if (options.benchFrames > 0 && (frames == 0 || frames > options.benchFrames)) {
        frames = options.benchFrames;
    }

    UiFirstPointer uiFirst;
    WindowedRunResult result;
    std::vector<double> frameTimes;
    std::vector<double> drawTimes;
    while ((frames == 0 || result.frames < frames) && !window.QuitRequested()) {
        const Clock::time_point start = Clock::now();
        window.PollEvents();
        const glm::ivec2 drawable = glm::max(window.DrawableSize(), glm::ivec2(1));
        // Named taps find their objects on the screen the window has, whatever size it opened at.
        session.SetScreenSize(glm::vec2(drawable));
        const std::int64_t next = session.FrameNumber() + 1;

        for (auto [tap, end] = namedTaps.equal_range(next); tap != end; ++tap) {
            if (const auto position = session.ScreenPositionOf(tap->second->objectName)) {
                script.Tap(next, *position, tap->second->holdFrames);
            } else {
                session.RequireObjectNamed("Tap", next, tap->second->objectName);
                Engine::Log::Error("Tap at frame {0}: no object named {1} on the screen", next,
                                   tap->second->objectName);
            }
        }
        const Engine::PointerState scripted = script.Sample(next);
        const Engine::PointerState device = window.Pointer();
        const bool scriptActs = scripted.held || scripted.pressed;
        const Engine::PointerState raw{scripted.held || device.held,
                                       scriptActs ? scripted.position : device.position,
                                       scripted.pressed || device.pressed};
        live->state = uiFirst.Filter(scene, raw, glm::vec2(drawable));

        session.Frame();

        const Clock::time_point drawStart = Clock::now();
        sceneRenderer.Draw(scene, drawable);
        hud.Draw(scene, drawable, 1.0f / fps);
        result.drawCalls = sceneRenderer.Stats().drawCalls + hud.DrawCalls();
        if (options.benchFrames > 0) {
            glFinish();
            drawTimes.push_back(Milliseconds(Clock::now() - drawStart));
        }
        for (auto [shot, end] = shots.equal_range(session.FrameNumber()); shot != end; ++shot) {
            WritePng(ReadFramebuffer(drawable), shot->second);
            Engine::Log::Info("Screenshot of frame {0}: {1}", session.FrameNumber(), shot->second.string());
        }
        window.SwapBuffers();
        ++result.frames;
        if (options.benchFrames > 0) {
            frameTimes.push_back(Milliseconds(Clock::now() - start));
        }
        if (options.paced) {
            std::this_thread::sleep_until(start + frameBudget);
        }
    }

    result.medianFrameMilliseconds = Median(frameTimes);
    result.medianDrawMilliseconds = Median(drawTimes);
    if (options.benchFrames > 0) {
        const glm::ivec2 drawable = window.DrawableSize();
        fmt::print("render bench: {} frames at {}x{}: median frame {:.2f} ms, median drawing {:.2f} ms, "
                   "{} draw calls per frame ({} scene, {} HUD), {} objects drawn\n",
                   result.frames, drawable.x, drawable.y, result.medianFrameMilliseconds,
                   result.medianDrawMilliseconds, result.drawCalls, sceneRenderer.Stats().drawCalls,
                   hud.DrawCalls(), sceneRenderer.Stats().meshObjects);
        std::fflush(stdout);
    }
    return result;
}

} // namespace Render
