/*
 * Drives rigid bodies through the fixture's scene and checks their motion against simple mechanics
 * with a fixed step of 0.02 s. Tests either run whole frames, which step the world as part of the
 * scene's tick, or call a single step directly when the result of exactly one step matters.
 * Between steps they change forces, velocities, the kinematic flag, transforms or parents, and
 * then check that the next step takes the change up. The determinism test builds its own scenes,
 * because it needs two separate runs of the same input.
 */
#include "tests/engine/physics/physics_test_scene.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Engine::Testing {
namespace {

using RigidBodyTest = PhysicsScene;

TEST_F(RigidBodyTest, BoxDroppedOnTheGroundComesToRestOnIt) {
    AddGround();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 3.0f, 0.0f});

    RunSeconds(1.0f);
    EXPECT_LT(box->GetTransform().Position().y, 3.0f);
    RunSeconds(5.0f);

    // The ground's top is at y = 0 and the box is 1 high, so its centre rests at 0.5.
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box->GetTransform().Position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(BodyOf(box).IsSleeping());
    EXPECT_TRUE(BodyOf(box).IsAtRest());
}

TEST_F(RigidBodyTest, AForceActsOverOneStepAndDependsOnTheMass) {
    for (const float mass : {1.0f, 2.0f, 5.0f}) {
        Ref<SceneObject> box = AddBox("Box", {0.0f, 10.0f, 0.0f});
        RigidBody& body = BodyOf(box);
        body.SetGravity(false);
        body.SetMass(mass);
        body.AddForce({10.0f, 0.0f, 0.0f});

        physics.Step();
        // The gain in speed is force / mass * step: for mass 2 that is 10 / 2 * 0.02 = 0.1. The
        // second step must leave it there, since a force that stayed on would double it.
        EXPECT_NEAR(body.Velocity().x, 10.0f / mass * PhysicsWorld::fixedTimeStep, 1e-5f) << "mass " << mass;
        physics.Step();
        EXPECT_NEAR(body.Velocity().x, 10.0f / mass * PhysicsWorld::fixedTimeStep, 1e-5f)
            << "a force acts during one step only; mass " << mass;
        // The next box is made at the same place, so the old one has to go first or the two would
        // overlap and push each other.
        scene.Destroy(*box);
    }
}

TEST_F(RigidBodyTest, AForceWakesASleepingBody) {
    AddGround();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(box).IsSleeping());

    // Over one step of 0.02 s this is an impulse of 40, far more than gravity takes away in that
    // step, so the body must leave the ground instead of merely waking.
    BodyOf(box).AddForce({0.0f, 2000.0f, 0.0f});
    physics.Step();

    EXPECT_FALSE(BodyOf(box).IsSleeping());
    EXPECT_GT(BodyOf(box).Velocity().y, 1.0f);
}

TEST_F(RigidBodyTest, ASleepingBodyWithAForcePendingIsNotAtRest) {
    AddGround();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(box).IsAtRest());

    // The force acts at the next step; until then the body is still asleep but about to move.
    BodyOf(box).AddForce({0.0f, 2000.0f, 0.0f});
    // Sleep alone is not enough for rest: code that waits for bodies to settle would otherwise go
    // on one step too early, before the pending force has acted.
    EXPECT_FALSE(BodyOf(box).IsAtRest());
    physics.Step();
    EXPECT_FALSE(BodyOf(box).IsAtRest());
}

TEST_F(RigidBodyTest, KinematicToDynamicWithASetVelocityMovesAtThatVelocity) {
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    RigidBody& body = BodyOf(box);
    body.SetKinematic(true);
    body.SetGravity(false);
    RunSeconds(0.2f);
    EXPECT_FLOAT_EQ(box->GetTransform().Position().x, 0.0f);

    body.SetKinematic(false);
    // Set after the body has become dynamic again. With gravity off, 50 steps at 2 units per
    // second give 50 * 0.04 = 2 units of travel.
    body.SetVelocity({2.0f, 0.0f, 0.0f});
    RunSeconds(1.0f);

    EXPECT_NEAR(box->GetTransform().Position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 2.0f, 1e-4f);
}

TEST_F(RigidBodyTest, DynamicToKinematicStopsWhereItIs) {
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    RunSeconds(0.5f);
    const glm::vec3 held = box->GetTransform().Position();

    BodyOf(box).SetKinematic(true);
    RunSeconds(1.0f);

    // Compared exactly, not within a tolerance: a kinematic body is not integrated, so its
    // transform must not change by even a rounding error.
    EXPECT_EQ(box->GetTransform().Position(), held);
    EXPECT_TRUE(BodyOf(box).IsAtRest());
}

TEST_F(RigidBodyTest, AutomaticSimulationOffFreezesEveryBodyAndOnResumesThem) {
    AddGround();
    Ref<SceneObject> first = AddBox("First", {0.0f, 4.0f, 0.0f});
    Ref<SceneObject> second = AddBox("Second", {3.0f, 6.0f, 0.0f});
    // After 0.3 s the lower box has fallen less than half a unit from y = 4, so both are still in
    // the air and can be seen to move again at the end.
    RunSeconds(0.3f);

    physics.SetAutoSimulation(false);
    const glm::vec3 firstHeld = first->GetTransform().Position();
    const glm::vec3 secondHeld = second->GetTransform().Position();
    const std::uint64_t steps = physics.StepCount();
    // The scene goes on ticking for 50 frames here, but none of them may step the world or save up
    // time for later.
    RunSeconds(1.0f);
    EXPECT_EQ(first->GetTransform().Position(), firstHeld);
    EXPECT_EQ(second->GetTransform().Position(), secondHeld);
    EXPECT_EQ(physics.StepCount(), steps);

    physics.SetAutoSimulation(true);
    scene.Tick(PhysicsWorld::fixedTimeStep);
    EXPECT_EQ(physics.StepCount(), steps + 1) << "switching on does not catch up on the frozen time";
    EXPECT_LT(first->GetTransform().Position().y, firstHeld.y);
    EXPECT_LT(second->GetTransform().Position().y, secondHeld.y);
}

TEST_F(RigidBodyTest, FramesRunOneStepForEveryWholeFixedStepOfTheirTime) {
    struct Case {
        float frameTime;
        int frames;
        std::uint64_t steps;
    };
    // 60 frames of 1/60 s make 1 s, which is 50 steps. Frames of 0.05 s hold two and a half steps,
    // so the remainder must carry over: four of them give 10 steps, not 8. A single frame of 1 s
    // is cut off at 8 steps instead of running 50.
    for (const Case& c :
         {Case{1.0f / 60.0f, 60, 50}, Case{0.02f, 10, 10}, Case{0.05f, 4, 10}, Case{1.0f, 1, 8}}) {
        // The cases share one world and its running count, so each is measured as a difference.
        const std::uint64_t before = physics.StepCount();
        for (int i = 0; i < c.frames; ++i) {
            scene.Tick(c.frameTime);
        }
        EXPECT_EQ(physics.StepCount() - before, c.steps) << "frame time " << c.frameTime;
    }
}

TEST_F(RigidBodyTest, MovingABodysTransformFromCodeTeleportsItAndKeepsItsVelocity) {
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    BodyOf(box).SetGravity(false);
    BodyOf(box).SetVelocity({1.0f, 0.0f, 0.0f});
    RunSeconds(0.2f);

    box->GetTransform().SetPosition({10.0f, 5.0f, 0.0f});
    physics.Step();

    // One step at speed 1 adds 0.02 to the new position. The jump itself must not count as motion:
    // about 9.8 units in one step would read as a speed near 490.
    EXPECT_NEAR(box->GetTransform().Position().x, 10.0f + PhysicsWorld::fixedTimeStep, 1e-4f);
    EXPECT_NEAR(BodyOf(box).Velocity().x, 1.0f, 1e-5f);
}

TEST_F(RigidBodyTest, AReparentedBodyKeepsItsWorldPoseAndGoesOnFalling) {
    Ref<SceneObject> holder = scene.CreateObject("Holder");
    holder->GetTransform().SetLocalPosition({5.0f, 2.0f, 0.0f});
    holder->GetTransform().SetLocalRotation(glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)));
    Ref<SceneObject> box = AddBox("Box", {0.0f, 10.0f, 0.0f});
    RunSeconds(0.2f);
    const glm::vec3 before = box->GetTransform().Position();

    // The second argument keeps the world pose, so the local pose has to be recomputed against the
    // moved and turned holder.
    box->SetParent(holder.Get(), true);
    physics.Step();

    const glm::vec3 after = box->GetTransform().Position();
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.z, before.z, 1e-4f);
    EXPECT_LT(after.y, before.y);
    // After 0.2 s the box falls at about 2 units per second, so one more step covers about 0.04. A
    // drop of more than 0.1 would mean the pose had jumped.
    EXPECT_GT(after.y, before.y - 0.1f);
}

// Builds the same little tower twice and compares the outcome bit for bit.
std::vector<glm::vec3> RunTower() {
    // Each run has its own scene and world, so nothing is carried over from the first run to the
    // second.
    Scene scene;
    scene.AddSystem<PhysicsWorld>();
    Ref<SceneObject> ground = scene.CreateObject("Ground");
    ground->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.0f});
    ground->Add<BoxShape>().SetSize({40.0f, 1.0f, 40.0f});
    std::vector<Ref<SceneObject>> boxes;
    for (int i = 0; i < 24; ++i) {
        Ref<SceneObject> box = scene.CreateObject("Box");
        // Three boxes to a layer, eight layers, with every second layer shifted by 0.3. Box 4 is
        // the middle one of the second layer: x = 1.05 + 0.3 = 1.35 and y = 0.5 + 1.02 = 1.52.
        box->GetTransform().SetLocalPosition(
            {(i % 3) * 1.05f + (i / 3 % 2) * 0.3f, 0.5f + (i / 3) * 1.02f, 0.0f});
        box->GetTransform().SetLocalRotation(glm::angleAxis(0.05f * i, glm::vec3(0.0f, 1.0f, 0.0f)));
        box->Add<RigidBody>();
        box->Add<BoxShape>();
        boxes.push_back(box);
    }
    for (int i = 0; i < 150; ++i) {
        // A push in the middle of the run brings forces and changing contacts into the comparison,
        // not just a settling stack.
        if (i == 20) {
            boxes[4]->Find<RigidBody>()->AddForce({800.0f, 300.0f, 100.0f});
        }
        scene.Tick(PhysicsWorld::fixedTimeStep);
    }
    std::vector<glm::vec3> poses;
    for (const auto& box : boxes) {
        poses.push_back(box->GetTransform().Position());
    }
    return poses;
}

TEST(PhysicsDeterminism, TheSameInputsTwiceGiveIdenticalFinalPoses) {
    const std::vector<glm::vec3> first = RunTower();
    const std::vector<glm::vec3> second = RunTower();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // Exact equality is the point: a tolerance would hide a difference in processing order
        // that grows over a longer run.
        EXPECT_EQ(first[i], second[i]) << "box " << i;
    }
}

TEST_F(RigidBodyTest, ValuesSetBeforeEnteringTheWorldAreKept) {
    Ref<SceneObject> box = scene.CreateObject("Box");
    // Disabled before the body is added, so the body stays outside the world and has to hold its
    // settings itself until it enters.
    box->SetEnabled(false);
    box->GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    RigidBody& body = box->Add<RigidBody>();
    box->Add<BoxShape>();
    body.SetGravity(false);
    body.SetVelocity({0.0f, 0.0f, 3.0f});
    EXPECT_FALSE(body.IsInWorld());

    box->SetEnabled(true);
    RunSeconds(1.0f);

    EXPECT_TRUE(body.IsInWorld());
    EXPECT_NEAR(box->GetTransform().Position().z, 3.0f, 1e-3f);
}

// Does not use the fixture, because that adds a physics world before the test begins.
TEST(PhysicsWorldOf, ASceneWithoutAPhysicsWorldGetsOneWithItsFirstBody) {
    Scene scene;
    ASSERT_EQ(scene.GetSystem<PhysicsWorld>(), nullptr);
    Ref<SceneObject> box = scene.CreateObject("Box");
    box->Add<RigidBody>();

    PhysicsWorld* physics = scene.GetSystem<PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(&PhysicsWorld::Of(scene), physics);
    scene.Tick(PhysicsWorld::fixedTimeStep);
    EXPECT_EQ(physics->StepCount(), 1u);
    EXPECT_EQ(physics->BodyCount(), 1u);
}

TEST_F(RigidBodyTest, InvalidValuesAreRefused) {
    Ref<SceneObject> box = AddBox("Box", {0.0f, 1.0f, 0.0f});
    EXPECT_THROW(BodyOf(box).SetMass(0.0f), AssertionError);
    EXPECT_THROW(BodyOf(box).SetMass(-1.0f), AssertionError);
    // NaN compares false with everything, so a check written as "refuse if zero or less" would let
    // it through.
    EXPECT_THROW(BodyOf(box).SetMass(NAN), AssertionError);
    EXPECT_THROW(BodyOf(box).SetLinearDamping(2.0f), AssertionError);
    EXPECT_THROW(box->Find<BoxShape>()->SetSize({1.0f, 0.0f, 1.0f}), AssertionError);
}

} // namespace
} // namespace Engine::Testing
