// Physics step cost of the engine layer against bare Bullet, on the same pile of boxes.
//
// Both benchmarks build a pile of unit boxes (10 x 10 columns, staggered layers, small gaps so the pile
// settles), run warm-up steps, and then time one fixed step of 0.02 s per iteration. Every body is woken
// again at regular intervals outside the timed region: a pile left alone falls asleep after about three
// seconds, and a sleeping pile costs almost nothing, which would compare nothing.
#include "engine/core/scene.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr float fixedStep = 0.02f;
constexpr int warmUpSteps = 40;
constexpr int wakeInterval = 50;
constexpr int pileSide = 10;

// Position of box i of the pile: layers of pileSide x pileSide, every other layer offset by a quarter box.
btVector3 PilePosition(int i) {
    const int perLayer = pileSide * pileSide;
    const int layer = i / perLayer;
    const int x = i % pileSide;
    const int z = (i / pileSide) % pileSide;
    const float offset = (layer % 2) * 0.25f;
    return {(x - pileSide / 2) * 1.1f + offset, 0.5f + layer * 1.02f, (z - pileSide / 2) * 1.1f + offset};
}

void BM_BareBulletStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    btBoxShape groundShape({50, 0.5f, 50});
    btRigidBody ground(0, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addRigidBody(&ground);

    btBoxShape boxShape({0.5f, 0.5f, 0.5f});
    btVector3 inertia;
    boxShape.calculateLocalInertia(1, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    boxes.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto box = std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia);
        box->setWorldTransform(btTransform(btQuaternion::getIdentity(), PilePosition(i)));
        world.addRigidBody(box.get());
        boxes.push_back(std::move(box));
    }
    for (int i = 0; i < warmUpSteps; ++i) {
        world.stepSimulation(fixedStep, 0, fixedStep);
    }

    int sinceWake = 0;
    for (auto _ : state) {
        if (++sinceWake == wakeInterval) {
            state.PauseTiming();
            for (auto& box : boxes) {
                box->activate(true);
            }
            sinceWake = 0;
            state.ResumeTiming();
        }
        world.stepSimulation(fixedStep, 0, fixedStep);
    }
    for (auto& box : boxes) {
        world.removeRigidBody(box.get());
    }
    world.removeRigidBody(&ground);
}

// The same pile as scene objects with a RigidBody and a BoxShape each, on a ground collider; one
// iteration is one PhysicsWorld::Step: transforms pushed, Bullet's step, poses pulled into the transforms,
// contact pairs compared and events delivered.
void BM_SceneStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine::Scene scene;
    Engine::PhysicsWorld& physics = scene.AddSystem<Engine::PhysicsWorld>();

    Engine::Ref<Engine::SceneObject> ground = scene.CreateObject("Ground");
    ground->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.0f});
    ground->Add<Engine::BoxShape>().SetSize({100.0f, 1.0f, 100.0f});

    std::vector<Engine::Ref<Engine::RigidBody>> boxes;
    boxes.reserve(count);
    for (int i = 0; i < count; ++i) {
        Engine::Ref<Engine::SceneObject> box = scene.CreateObject("Box");
        const btVector3 position = PilePosition(i);
        box->GetTransform().SetLocalPosition({position.x(), position.y(), position.z()});
        boxes.emplace_back(&box->Add<Engine::RigidBody>());
        box->Add<Engine::BoxShape>();
    }
    for (int i = 0; i < warmUpSteps; ++i) {
        physics.Step();
    }

    int sinceWake = 0;
    for (auto _ : state) {
        if (++sinceWake == wakeInterval) {
            state.PauseTiming();
            for (auto& box : boxes) {
                box->WakeUp();
            }
            sinceWake = 0;
            state.ResumeTiming();
        }
        physics.Step();
    }
}

// BM_BodyRemoval/N: N bodies (a RigidBody and a BoxShape each) stand apart on a grid in the air, with
// gravity off, so that no pair touches and Bullet's own pair clean-up has nothing to do; then every other
// one leaves the world, one at a time (its collider and body destroyed). The counter is the cost of one
// removal: flat from 500 to 2,000 bodies when a removal costs the same whatever the world holds.
void BM_BodyRemoval(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double removalSeconds = 0.0;
    std::int64_t removals = 0;
    for (auto _ : state) {
        Engine::Scene scene;
        Engine::PhysicsWorld& physics = scene.AddSystem<Engine::PhysicsWorld>();
        physics.SetGravity(glm::vec3(0.0f));
        // Under a few parents, so that the scene's own bookkeeping of siblings stays small.
        std::vector<Engine::Ref<Engine::SceneObject>> groups;
        for (int g = 0; g < 50; ++g) {
            groups.push_back(scene.CreateObject("Group"));
        }
        std::vector<Engine::Ref<Engine::RigidBody>> bodies;
        std::vector<Engine::Ref<Engine::BoxShape>> shapes;
        for (int i = 0; i < count; ++i) {
            Engine::Ref<Engine::SceneObject> box = scene.CreateObject("Box", groups[i % 50].Get());
            box->GetTransform().SetLocalPosition({static_cast<float>(i % 50) * 3.0f,
                                                  10.0f + static_cast<float>(i / 2500) * 3.0f,
                                                  static_cast<float>((i / 50) % 50) * 3.0f});
            bodies.emplace_back(&box->Add<Engine::RigidBody>());
            shapes.emplace_back(&box->Add<Engine::BoxShape>());
        }
        physics.Step();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; i += 2) {
            scene.Destroy(shapes[static_cast<std::size_t>(i)]);
            scene.Destroy(bodies[static_cast<std::size_t>(i)]);
        }
        removalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        removals += (count + 1) / 2;
        benchmark::DoNotOptimize(physics.BodyCount());
    }
    state.counters["ns_per_removal"] = removalSeconds * 1.0e9 / static_cast<double>(removals);
}

} // namespace

// A fixed number of iterations, so both measure the same stretch of the pile's settling.
BENCHMARK(BM_BareBulletStep)->Arg(2000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneStep)->Arg(2000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyRemoval)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
