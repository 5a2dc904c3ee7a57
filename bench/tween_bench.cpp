/*
 * Fills an empty scene with long-running tweens, ticks it once, then times only the tween system's
 * after-update pass and reports heap allocations per pass and tweens processed per second.
 */
#include "engine/core/scene.hpp"
#include "engine/tween/tween_system.hpp"

#include <benchmark/benchmark.h>
#include <vector>

// Every allocation of the calling thread, counted by counting_new.cpp.
long long AllocationCount();

namespace {

// One tween pass over N live tweens of every kind (the frame's other work is an empty scene).
void BM_TweenPass(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Engine::Scene scene;
    Engine::TweenSystem& tweens = Engine::TweenSystem::For(scene);
    std::vector<Engine::Ref<Engine::SceneObject>> objects;
    std::vector<float> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        objects.push_back(scene.CreateObject("Box"));
        Engine::Transform& transform = objects.back()->GetTransform();
        // Cycles the four kinds evenly by index, so a count of 100 gives 25 of each; the 1e9
        // duration is there to keep tweens from ending mid-run and shrinking the load.
        switch (i % 4) {
        case 0:
            tweens.PunchScale(transform, {3, 3, 3}, 1e9f, 5, 1.0f);
            break;
        case 1:
            tweens.PunchRotation(transform, {5, 5, 5}, 1e9f, 5, 1.0f);
            break;
        case 2:
            tweens.ScaleFrom(transform, 2.0f, 1e9f).WithEase(Engine::Ease::OutBack);
            break;
        default:
            // The callback keeps a reference to the vector, which is sized up front and not
            // resized, and writes only its own slot.
            tweens.TweenFloat(
                0.0f, 1.0f, 1e9f, [&values, i](float v) { values[static_cast<std::size_t>(i)] = v; },
                objects.back());
            break;
        }
    }
    // Runs before the baseline is read, so allocations made by this first tick stay out of the
    // reported figure.
    scene.Tick(1.0f / 60.0f);
    const long long before = AllocationCount();
    for (auto _ : state) {
        tweens.OnAfterUpdate();
    }
    state.counters["allocations_per_pass"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["tweens"] = count;
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenPass)->Arg(100)->Arg(500)->Arg(2000);

} // namespace

BENCHMARK_MAIN();
