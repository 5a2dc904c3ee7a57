// The way the game breaks a group apart: elements ride along as kinematic bodies with their colliders
// off, then become free bodies with the group's velocity, under the group's parent, where they were.
#include "tests/engine/physics/physics_test_scene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using SplitGroupTest = PhysicsScene;

TEST_F(SplitGroupTest, HeldElementsRideAlongAndReleasedOnesKeepTheGroupsVelocityAndWorldPose) {
    AddGround();
    Ref<SceneObject> stage = scene.CreateObject("Stage");
    Ref<SceneObject> group = scene.CreateObject("Group", stage.Get());
    group->GetTransform().SetPosition({0.0f, 8.0f, 0.0f});
    group->Add<RigidBody>();
    Ref<SceneObject> shell = scene.CreateObject("Shell", group.Get());
    shell->Add<BoxShape>().SetSize({3.0f, 1.0f, 1.0f});
    Ref<SceneObject> element = AddBox("Element", {1.0f, 8.0f, 0.0f}, group.Get());
    BodyOf(element).SetKinematic(true);
    // The element sits at x = 1, inside the shell that reaches from -1.5 to 1.5, so its collider
    // has to be off while it is held.
    element->Find<BoxShape>()->SetEnabled(false);
    auto& onGroup = group->Add<ContactRecorder>();

    RunSeconds(0.5f);
    const float groupY = group->GetTransform().Position().y;
    // After 25 steps the group has fallen about 1.28 units, to y = 6.72: clearly moving, yet still
    // well above the ground.
    ASSERT_LT(groupY, 7.0f);
    EXPECT_FLOAT_EQ(element->GetTransform().Position().y, groupY) << "a held element rides along";
    EXPECT_THAT(onGroup.collisions, IsEmpty()) << "a held element's disabled collider touches nothing";

    // Velocity and position are read while the group still exists; both are needed after it is
    // gone.
    const glm::vec3 velocity = BodyOf(group).Velocity();
    const glm::vec3 where = element->GetTransform().Position();
    // The order matters: the shell stops colliding before the element's collider comes on, since
    // the two overlap. The element then becomes dynamic, takes the velocity, and moves to the
    // stage with its world pose kept before the group is destroyed.
    shell->Find<BoxShape>()->SetEnabled(false);
    BodyOf(element).SetKinematic(false);
    BodyOf(element).SetVelocity(velocity);
    element->Find<BoxShape>()->SetEnabled(true);
    element->SetParent(stage.Get(), true);
    scene.Destroy(*group);
    EXPECT_EQ(element->GetTransform().Position(), where);

    physics.Step();
    EXPECT_NEAR(BodyOf(element).Velocity().y, velocity.y - 9.81f * PhysicsWorld::fixedTimeStep, 1e-3f);
    // The step updates the velocity first and moves the body with the new value, so the expected
    // position uses the velocity read after the step.
    EXPECT_NEAR(element->GetTransform().Position().y,
                where.y + BodyOf(element).Velocity().y * PhysicsWorld::fixedTimeStep, 1e-3f);
    EXPECT_EQ(physics.BodyCount(), 1u);

    RunSeconds(3.0f);
    EXPECT_NEAR(element->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(element->GetTransform().Position().x, 1.0f, 0.05f);
}

TEST_F(SplitGroupTest, ATriggerCarriedByABodyFindsSceneryButNotItsOwnBody) {
    AddGround();
    Ref<SceneObject> post = scene.CreateObject("Post");
    post->GetTransform().SetPosition({3.0f, 1.0f, 0.0f});
    post->Add<BoxShape>().SetSize({0.5f, 2.0f, 0.5f});
    Ref<SceneObject> cart = AddBox("Cart", {0.0f, 3.0f, 0.0f});
    BodyOf(cart).SetGravity(false);
    Ref<SceneObject> sensor = scene.CreateObject("Sensor", cart.Get());
    // Puts the sensor's centre at y = 0.2, so it spans -0.3 to 0.7 and dips into the ground.
    sensor->GetTransform().SetLocalPosition({0.0f, -2.8f, 0.0f});
    BoxShape& sensorCollider = sensor->Add<BoxShape>();
    sensorCollider.SetTrigger(true);
    auto& onSensor = sensor->Add<ContactRecorder>();
    RunSeconds(0.2f);
    EXPECT_EQ(sensorCollider.AttachedBody(), Ref<RigidBody>(&BodyOf(cart)));
    EXPECT_THAT(onSensor.triggers, ElementsAre("Ground")) << "it hangs into the ground, not into its cart";

    BodyOf(cart).SetVelocity({5.0f, 0.0f, 0.0f});
    // The sensor's leading edge starts at x = 0.5 and meets the post's face at 2.75 after 0.45 s.
    // The cart's underside at 2.5 passes over the post's top at 2, so only the sensor touches it.
    RunSeconds(0.8f);

    // The ground appears once although the overlap lasts the whole time: a begin event marks the
    // start of a contact, not each step of it.
    EXPECT_THAT(onSensor.triggers, ElementsAre("Ground", "Post"));
    EXPECT_NEAR(cart->GetTransform().Position().y, 3.0f, 1e-3f) << "a trigger pushes nothing";
}

} // namespace
} // namespace Engine::Testing
