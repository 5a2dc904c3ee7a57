// render_bench: the frame time of drawing a 1,000-object stage at 720x1280 in a hidden window, and the
// draw calls it takes. Each iteration is one frame: the scene, the HUD, a GPU sync and the swap.
// Without a display the program runs itself again under xvfb-run (Mesa's software renderer).
#include "engine/core/scene.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/graphics/primitive_meshes.hpp"
#include "engine/graphics/water_surface.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/camera.hpp"
#include "render/gl_graphics_device.hpp"
#include "render/hud_renderer.hpp"
#include "render/scene_renderer.hpp"
#include "render/sdl_window.hpp"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <epoxy/gl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr glm::ivec2 screen{720, 1280};

/// A stage of `count` objects (boxes, or a mix of boxes, spheres, capsules and cylinders) in stacked towers
/// on a base over water, each with its own flat colour as the stage's vertex colouring gives it, plus a HUD
/// of a few labels and bars.
void BuildStage(Engine::Scene& scene, int count, bool mixedShapes) {
    auto cameraObject = scene.CreateObject("Camera");
    cameraObject->GetTransform().SetPosition({0, 14, -22});
    cameraObject->Add<Engine::Camera>().LookAt({0, 3, 0});

    const auto add = [&scene](const std::string& name, Engine::PrimitiveKind kind, glm::vec3 position,
                              glm::vec3 scale, Engine::Color colour) -> Engine::MeshView& {
        auto object = scene.CreateObject(name);
        object->GetTransform().SetLocalValues(position, glm::quat(1, 0, 0, 0), scale);
        auto& view = object->Add<Engine::MeshView>();
        view.primitive = kind;
        view.colour = colour;
        return view;
    };
    add("Water", Engine::PrimitiveKind::Plane, {0, -0.5f, 0}, {6, 1, 6}, {0.2f, 0.5f, 0.9f, 1})
        .GetObject()
        .Add<Engine::WaterSurface>();
    add("Base", Engine::PrimitiveKind::Box, {0, -0.25f, 0}, {24, 0.5f, 24}, {0.95f, 0.93f, 0.8f, 1});

    const Engine::PrimitiveKind kinds[] = {Engine::PrimitiveKind::Box, Engine::PrimitiveKind::Sphere,
                                           Engine::PrimitiveKind::Capsule, Engine::PrimitiveKind::Cylinder};
    for (int i = 0; i < count; ++i) {
        const int tower = i / 10;
        const int level = i % 10;
        const glm::vec3 position(static_cast<float>(tower % 10) * 2.2f - 10.0f,
                                 0.5f + static_cast<float>(level),
                                 static_cast<float>(tower / 10) * 2.2f - 10.0f);
        const Engine::PrimitiveKind kind = mixedShapes ? kinds[i % 4] : Engine::PrimitiveKind::Box;
        auto& view = add("Object", kind, position, glm::vec3(0.9f), {1, 1, 1, 1});
        const auto& shared = Engine::PrimitiveMeshes::Get(kind);
        auto stream = std::make_shared<Engine::Mesh>("stream");
        stream->SetPositions({shared->Positions().begin(), shared->Positions().end()});
        const float hue = static_cast<float>(i % 7) / 7.0f;
        stream->SetColors(std::vector<Engine::Color>(shared->VertexCount(), {hue, 0.6f, 1.0f - hue, 1.0f}));
        stream->Upload();
        view.SetColourStream(stream);
    }

    auto effect = scene.CreateObject("Explosion");
    effect->GetTransform().SetPosition({0, 4, 0});
    auto& burst = effect->Add<Engine::ParticleEffect>();
    burst.duration = 1e6f;
    burst.Play();

    auto hud = scene.CreateObject("HUD");
    hud->Add<Engine::UiRect>();
    for (int i = 0; i < 4; ++i) {
        auto row = scene.CreateObject("Row", hud.Get());
        auto& rect = row->Add<Engine::UiRect>();
        rect.anchorMin = {0.1f, 0.03f + 0.05f * static_cast<float>(i)};
        rect.anchorMax = {0.9f, 0.07f + 0.05f * static_cast<float>(i)};
        if (i % 2 == 0) {
            row->Add<Engine::Label>().text = "Stage " + std::to_string(i + 1);
        } else {
            row->Add<Engine::Slider>().SetValue(0.5f);
        }
    }
}

void DrawFrames(benchmark::State& state, bool shadows) {
    Render::WindowSettings settings;
    settings.size = screen;
    settings.hidden = true;
    settings.vsync = false;
    std::unique_ptr<Render::SdlWindow> window;
    try {
        window = std::make_unique<Render::SdlWindow>(settings);
    } catch (const Render::WindowError& error) {
        state.SkipWithError(error.what());
        return;
    }
    {
        auto device = std::make_shared<Render::GlGraphicsDevice>();
        Engine::GraphicsDevice::SetCurrent(device);
        Engine::Scene scene;
        BuildStage(scene, static_cast<int>(state.range(0)), state.range(1) != 0);
        Render::SceneRenderer renderer(device);
        renderer.Lighting().shadows = shadows;
        Render::HudRenderer hud;
        // A moving object makes the shadow map redraw every frame, as while charges go off.
        const bool moving = state.range(2) != 0;
        Engine::Transform& mover = scene.FindObject("Object")->GetTransform();
        float phase = 0.0f;
        // The software renderer compiles shader variants on first use: keep that out of the timing.
        for (int i = 0; i < 10; ++i) {
            renderer.Draw(scene, window->DrawableSize());
            hud.Draw(scene, window->DrawableSize(), 1.0f / 60.0f);
            glFinish();
            window->SwapBuffers();
        }
        for (auto _ : state) {
            if (moving) {
                phase += 0.1f;
                mover.SetLocalPosition(mover.LocalPosition() +
                                       glm::vec3(0.0f, 0.01f * std::sin(phase), 0.0f));
            }
            renderer.Draw(scene, window->DrawableSize());
            hud.Draw(scene, window->DrawableSize(), 1.0f / 60.0f);
            glFinish();
            window->SwapBuffers();
        }
        state.counters["draw_calls"] = renderer.Stats().drawCalls + hud.DrawCalls();
        state.counters["objects"] = renderer.Stats().meshObjects;
        state.counters["out_of_view"] = renderer.Stats().outOfView;
        // Share of the shadow map drawn again in the last frame (0 when nothing moved).
        state.counters["shadow_redrawn"] = renderer.Stats().shadowRedrawn;
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        device->Shutdown();
        Engine::GraphicsDevice::SetCurrent(nullptr);
    }
}

void BM_DrawStage(benchmark::State& state) {
    DrawFrames(state, true);
}
void BM_DrawStageWithoutShadows(benchmark::State& state) {
    DrawFrames(state, false);
}

// Repetitions give the median frame time as an aggregate.
BENCHMARK(BM_DrawStage)
    ->ArgsProduct({{1000}, {0, 1}, {0, 1}})
    ->ArgNames({"objects", "mixed", "moving"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DrawStageWithoutShadows)
    ->ArgsProduct({{1000}, {0, 1}, {1}})
    ->ArgNames({"objects", "mixed", "moving"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

/// Runs this program again under xvfb-run when there is no display and xvfb-run is installed.
void ReexecUnderXvfbIfNeeded(int argc, char** argv) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("BW_RENDER_BENCH_UNDER_XVFB") != nullptr) {
        return;
    }
    setenv("BW_RENDER_BENCH_UNDER_XVFB", "1", 1);
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                            const_cast<char*>("-screen 0 1280x1280x24")};
    for (int i = 0; i < argc; ++i) {
        args.push_back(argv[i]);
    }
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    // No xvfb-run: go on, and the benchmarks report that no window could be opened.
}

} // namespace

int main(int argc, char** argv) {
    ReexecUnderXvfbIfNeeded(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
