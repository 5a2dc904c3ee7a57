// PhysicsWorld: the physics phase of a frame and one fixed step.
#include "engine/core/detail/flag_scope.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/detail/physics_records.hpp"
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <chrono>

namespace Engine {

void PhysicsWorld::OnPhysicsPhase() {
    _lastStepSeconds = 0.0;
    if (!_autoSimulation) {
        return;
    }
    // A tiny tolerance, so that frames of exactly 0.02 s run one step each despite rounding.
    constexpr double tolerance = 1.0e-6;
    _accumulator += static_cast<double>(GetScene().Clock().DeltaTime());
    // Ends the phase also when an event handler throws out of a step.
    const detail::FlagScope phase(_inPhysicsPhase);
    int steps = 0;
    while (_accumulator + tolerance >= static_cast<double>(fixedTimeStep)) {
        if (steps == maxStepsPerFrame) {
            _accumulator = 0.0;
            break;
        }
        Step();
        _accumulator -= static_cast<double>(fixedTimeStep);
        ++steps;
        if (!_autoSimulation) {
            // An event handler switched it off: the rest of the frame stays frozen.
            break;
        }
    }
    _accumulator = std::max(_accumulator, 0.0);
}

void PhysicsWorld::OnFrameEnd() {
    Flush();
}

void PhysicsWorld::Step() {
    Flush();
    PushTransforms(true);
    if (!_inPhysicsPhase) {
        _lastStepSeconds = 0.0;
    }
    _inBulletCall = true;
    const auto bulletStart = std::chrono::steady_clock::now();
    _parts->world.stepSimulation(fixedTimeStep, 0, fixedTimeStep);
    _lastStepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - bulletStart).count();
    _inBulletCall = false;
    ++_stepCount;
    PullTransforms();
    CollectContacts();
    DeliverContacts();
}

} // namespace Engine
