// Loading cost of one object with many colliders, per collider: the template is read from its file
// (every collider a component, and a stage object whose "colls" names each of them by reference)
// and then copied into a scene whose physics world builds the body's compound shape. The cost per
// collider should stay flat from 2,500 to 40,000. Also the reading of the largest shipped file
// (the game scene, pretty-printed) by the quick reader of plain JSON and, for scale, by the full
// parser.
#include "engine/core/asset_store.hpp"
#include "engine/core/plain_json.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/physics_world.hpp"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A folder holding pile.json: one object, a body, `count` boxes side by side and a stage object
// listing every box.
fs::path WritePile(int count) {
    const fs::path folder =
        fs::temp_directory_path() / fmt::format("bw-asset-bench-{}-{}", ::getpid(), count);
    fs::create_directories(folder);
    std::string components = R"({"type": "RigidBody", "mass": 1})";
    std::string colls;
    for (int i = 0; i < count; ++i) {
        components +=
            fmt::format(R"(, {{"type": "BoxShape", "size": [0.5, 0.5, 0.5], "center": [{}, 0, 0]}})", i);
        colls +=
            fmt::format(R"({}"#/Pile:BoxShape{}")", i == 0 ? "" : ", ", i == 0 ? "" : fmt::format("[{}]", i));
    }
    components +=
        R"(, {"type": "StageObject", "stageObjectPurpose": "Discard", "rigid": "#/Pile:RigidBody", "colls": [)" +
        colls + "]}";
    std::ofstream(folder / "pile.json") << R"({"name": "Pile", "components": [)" << components << "]}";
    return folder;
}

void BM_LoadObjectWithColliders(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path folder = WritePile(count);
    for (auto _ : state) {
        Engine::AssetStore store(folder);
        benchmark::DoNotOptimize(store.LoadTemplate("pile.json"));
    }
    state.counters["per collider"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(folder);
}

void BM_InstantiateObjectWithColliders(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const fs::path folder = WritePile(count);
    Engine::AssetStore store(folder);
    const auto pile = store.LoadTemplate("pile.json");
    for (auto _ : state) {
        Engine::Scene scene;
        Engine::PhysicsWorld::Of(scene);
        benchmark::DoNotOptimize(scene.Instantiate(*pile));
        scene.Tick(0.02f);
    }
    state.counters["per collider"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    fs::remove_all(folder);
}

std::string ReadSceneFile() {
    std::ifstream in(fs::path(BW_SOURCE_DIR) / "assets/scenes/game.json", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_ParsePlainJson(benchmark::State& state) {
    const std::string text = ReadSceneFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::ParsePlainJson(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_ParseFullJson(benchmark::State& state) {
    const std::string text = ReadSceneFile();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

BENCHMARK(BM_ParsePlainJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseFullJson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadObjectWithColliders)->Arg(2'500)->Arg(10'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstantiateObjectWithColliders)
    ->Arg(2'500)
    ->Arg(10'000)
    ->Arg(40'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
