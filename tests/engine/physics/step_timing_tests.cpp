/*
 * Checks that the reported step time covers the steps of the latest frame or manual step and falls
 * back to zero when a frame runs none.
 */
#include "tests/engine/physics/physics_test_scene.hpp"

#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

using StepTimingTest = PhysicsScene;

TEST_F(StepTimingTest, BulletsShareOfAFrameIsReportedForAFrameThatStepsAndIsZeroForOneThatDoesNot) {
    AddGround();
    AddBox("Box", {0.0f, 3.0f, 0.0f});

    scene.Tick(PhysicsWorld::fixedTimeStep * 3.0f);
    EXPECT_EQ(physics.StepCount(), 3u);
    EXPECT_GT(physics.LastStepSeconds(), 0.0) << "three steps took some time inside Bullet";

    physics.SetAutoSimulation(false);
    scene.Tick(PhysicsWorld::fixedTimeStep);
    EXPECT_EQ(physics.LastStepSeconds(), 0.0) << "a frozen frame ran no step";

    // Automatic simulation is still off, so the step after this tick comes from the direct call
    // alone.
    scene.Tick(PhysicsWorld::fixedTimeStep * 0.5f);
    physics.Step();
    EXPECT_GT(physics.LastStepSeconds(), 0.0) << "a step run by hand reports its own time";
}

} // namespace
} // namespace Engine::Testing
