// BM_ShippedStage/stageNN: the frames of a shipped stage's winning replay (assets/replays), played
// a few times; per frame the fastest of the plays counts (so that a moment the machine spent
// elsewhere does not), and the counters give the worst and the median of those frames: physics and
// game logic, the budget being 1.6 ms for the worst.
//
// BM_StressFrame/N: whole frames of the game scene on a stage of N registered objects (N - 20 boxes
// and a chain of 20 charges that set each other off one after another), from the first blast on.
// Counters: the frame's wall time and the part of it spent inside Bullet's stepSimulation (as the
// physics world reports it: collision detection, the solver, integration, and Bullet's own gravity,
// motion-state and force bookkeeping), the rest of the physics step (our layer: transforms in and
// out, contact events) and the rest of the frame (component updates, the controller and its fuses,
// tweens).
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"
#include "game/replay.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int chainLength = 20;
constexpr float chargeSpacing = 2.2f; // within the blast range of 3 of its neighbours only
constexpr float islandLength = 48.0f;
constexpr float islandWidth = 48.0f; // square: the stage may be turned by a quarter

nlohmann::json Box(const std::string& root, int index, float x, float z) {
    const std::string name = "Box" + std::to_string(index);
    const std::string path = "#/" + root + "/" + name;
    return {{"name", name},
            {"layer", 10},
            {"position", {x, 1.25f, z}},
            {"components",
             {{{"type", "RigidBody"}, {"mass", 2.0}},
              {{"type", "StageObject"}, {"rigid", path}, {"stageObjectType", "Geometry_Box"}}}},
            {"children",
             {{{"name", "Shape"},
               {"layer", 10},
               {"scale", {0.5, 0.5, 0.5}},
               {"components", {{{"type", "BoxShape"}}}}}}}};
}

nlohmann::json Charge(const std::string& root, int index, float x, float z) {
    const std::string name = "Charge" + std::to_string(index);
    return {{"name", name},
            {"layer", 10},
            {"position", {x, 1.25f, z}},
            {"components",
             {{{"type", "RigidBody"}, {"kinematic", true}},
              {{"type", "SphereShape"}, {"radius", 0.25}},
              {{"type", "StageObject_TNT"},
               {"stageObjectPurpose", "None"},
               {"rigid", "#/" + root + "/" + name}}}}};
}

/// The charges stand in a line along x, each within reach of its neighbours only.
glm::vec2 ChargePosition(int index) {
    return {(static_cast<float>(index) - (chainLength - 1) / 2.0f) * chargeSpacing, 0.0f};
}

/// A copy of the shipped assets with one stage of `objects` registered objects on a wide island.
fs::path MakeStressAssets(int objects) {
    const fs::path root = fs::temp_directory_path() / ("bw_game_bench_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(fs::path(BW_SOURCE_DIR) / "assets", root, fs::copy_options::recursive);

    const std::string stageRoot = "Stress";
    nlohmann::json children = nlohmann::json::array();
    children.push_back({{"name", "Base"},
                        {"layer", 10},
                        {"position", {0.0f, 0.5f, 0.0f}},
                        {"scale", {islandLength, 1.0f, islandWidth}},
                        {"components", {{{"type", "BoxShape"}}}}});
    for (int i = 0; i < chainLength; ++i) {
        const glm::vec2 at = ChargePosition(i);
        children.push_back(Charge(stageRoot, i, at.x, at.y));
    }
    // Boxes on a grid that leaves the charges' spots free.
    const int boxes = objects - chainLength;
    const int columns = 56;
    int placed = 0;
    for (int cell = 0; placed < boxes; ++cell) {
        const float x = (static_cast<float>(cell % columns) - columns / 2.0f) * 0.8f;
        const float z = (static_cast<float>(cell / columns) - 9.0f) * 0.8f;
        bool nearCharge = false;
        for (int i = 0; i < chainLength; ++i) {
            nearCharge = nearCharge || glm::length(glm::vec2(x, z) - ChargePosition(i)) < 0.6f;
        }
        if (!nearCharge) {
            children.push_back(Box(stageRoot, placed++, x, z));
        }
    }
    const nlohmann::json stage = {
        {"name", stageRoot}, {"components", {{{"type", "StageController"}}}}, {"children", children}};
    std::ofstream(root / "stages" / "stress.json") << stage.dump();
    const nlohmann::json list = {{"type", "StageSetting"},
                                 {"data", {{{"stageController", "stages/stress.json"}, {"tntLimit", 3}}}}};
    std::ofstream(root / "settings" / "stage_setting.json") << list.dump();
    return root;
}

class QuietLog final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

void BM_StressFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const fs::path assets = MakeStressAssets(objects);
    const auto previousLog = Engine::Log::SetSink(std::make_shared<QuietLog>());
    {
        GameSessionOptions options;
        options.assetsDir = assets;
        GameSession session(options);
        GamePlayController& controller = session.Controller();
        // The chain outlasts the 15 s clock; the frames measured here are the chain's, not a frozen stage's.
        controller.loseCondition = GamePlayController::LoseCondition::None;
        if (controller.targets().size() != static_cast<std::size_t>(objects)) {
            state.SkipWithError("the stress stage did not register every object");
            return;
        }
        session.RunFrames(120); // let everything come to rest

        // The first charge catches fire from a blast beside it; the others follow one fuse apart.
        const auto first = session.GetScene().FindObject("Charge0");
        controller.ExplosionAtPoint(first->GetTransform().Position() - glm::vec3(0.0f, 0.25f, 0.0f));
        // The physics phase is run here, at the rate the scene would run it, so that its share can be
        // told apart from the rest of the frame (updates, the controller, fuses, tweens).
        Engine::PhysicsWorld& physics = Engine::PhysicsWorld::Of(session.GetScene());
        physics.SetAutoSimulation(false);
        const double frameTime = 1.0 / static_cast<double>(session.Options().fps);
        double accumulator = 0.0;
        double frameSeconds = 0.0;
        double stepSeconds = 0.0;
        double bulletSeconds = 0.0;
        for (auto _ : state) {
            const auto start = Clock::now();
            for (accumulator += frameTime; accumulator >= Engine::PhysicsWorld::fixedTimeStep;
                 accumulator -= Engine::PhysicsWorld::fixedTimeStep) {
                physics.Step();
                bulletSeconds += physics.LastStepSeconds();
            }
            const auto stepped = Clock::now();
            session.Frame();
            const auto end = Clock::now();
            frameSeconds += std::chrono::duration<double>(end - start).count();
            stepSeconds += std::chrono::duration<double>(stepped - start).count();
        }

        const double frames = static_cast<double>(state.iterations());
        state.counters["frame_ms"] = frameSeconds * 1000.0 / frames;
        state.counters["bullet_ms"] = bulletSeconds * 1000.0 / frames;
        state.counters["physics_layer_ms"] = (stepSeconds - bulletSeconds) * 1000.0 / frames;
        state.counters["rest_of_frame_ms"] = (frameSeconds - stepSeconds) * 1000.0 / frames;
        state.counters["outside_bullet_pct"] =
            frameSeconds > 0.0 ? 100.0 * (frameSeconds - bulletSeconds) / frameSeconds : 0.0;
        state.counters["registered_at_end"] = static_cast<double>(controller.targets().size());
    }
    Engine::Log::SetSink(previousLog);
    std::error_code ignored;
    fs::remove_all(assets, ignored);
}

void BM_ShippedStage(benchmark::State& state, const fs::path& replayFile) {
    const Replay replay = LoadReplay(replayFile);
    const auto previousLog = Engine::Log::SetSink(std::make_shared<QuietLog>());
    std::vector<double> fastest;
    std::size_t bodies = 0;
    bool won = true;
    for (auto _ : state) {
        GameSession session(ReplaySessionOptions(replay, fs::path(BW_SOURCE_DIR) / "assets"));
        ScheduleReplay(replay, session);
        bodies = session.Controller().targets().size();
        fastest.resize(static_cast<std::size_t>(replay.frames), 1e30);
        for (std::size_t frame = 0; frame < fastest.size(); ++frame) {
            const auto start = Clock::now();
            session.Frame();
            fastest[frame] = std::min(
                fastest[frame], std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        won = won && session.Controller().gameResult == GamePlayController::GameResult::Win;
    }
    Engine::Log::SetSink(previousLog);
    if (!won) {
        state.SkipWithError("the replay no longer wins its stage");
        return;
    }
    std::vector<double> sorted = fastest;
    std::sort(sorted.begin(), sorted.end());
    state.counters["worst_frame_ms"] = sorted.empty() ? 0.0 : sorted.back();
    state.counters["median_frame_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    state.counters["frames"] = static_cast<double>(sorted.size());
    state.counters["bodies"] = static_cast<double>(bodies);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> replays;
    for (const auto& entry : fs::directory_iterator(fs::path(BW_SOURCE_DIR) / "assets" / "replays")) {
        if (entry.path().extension() == ".replay") {
            replays.push_back(entry.path());
        }
    }
    std::sort(replays.begin(), replays.end());
    for (const fs::path& replay : replays) {
        benchmark::RegisterBenchmark(("BM_ShippedStage/" + replay.stem().string()).c_str(), BM_ShippedStage,
                                     replay)
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    // 900 frames: 15 s at 60 frames per second, the chain's first 16 or so links.
    benchmark::RegisterBenchmark("BM_StressFrame", BM_StressFrame)
        ->Arg(250)
        ->Arg(1000)
        ->Arg(2000)
        ->Iterations(900)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
