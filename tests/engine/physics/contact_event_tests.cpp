#include "tests/engine/physics/physics_test_scene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Engine::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ContactEventTest = PhysicsScene;

// A trigger volume 4 x 2 x 4 standing on the ground.
Ref<SceneObject> AddVolume(Scene& scene, const std::string& name) {
    Ref<SceneObject> volume = scene.CreateObject(name);
    volume->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    BoxShape& collider = volume->Add<BoxShape>();
    collider.SetSize({4.0f, 2.0f, 4.0f});
    collider.SetTrigger(true);
    return volume;
}

TEST_F(ContactEventTest, ABoxThatFallsIntoATriggerAndStaysRaisesExactlyOneTriggerEnter) {
    AddGround();
    Ref<SceneObject> volume = AddVolume(scene, "Water");
    auto& inVolume = volume->Add<ContactRecorder>();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    auto& onBox = box->Add<ContactRecorder>();

    RunSeconds(4.0f);

    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f) << "a trigger does not hold the box up";
    EXPECT_THAT(inVolume.triggers, ElementsAre("Box"));
    EXPECT_THAT(onBox.triggers, ElementsAre("Water"));
    EXPECT_THAT(inVolume.collisions, IsEmpty());
    EXPECT_THAT(onBox.collisions, ElementsAre("Ground")) << "the ground is solid: a collision, not a trigger";
}

TEST_F(ContactEventTest, TwoBodiesThatTouchRaiseOneCollisionBeginAndAnotherOnlyAfterPartingAndTouchingAgain) {
    Ref<SceneObject> mover = AddBox("Mover", {-2.0f, 5.0f, 0.0f});
    Ref<SceneObject> still = AddBox("Still", {0.0f, 5.0f, 0.0f});
    for (const auto& box : {mover, still}) {
        BodyOf(box).SetGravity(false);
    }
    auto& onMover = mover->Add<ContactRecorder>();
    auto& onStill = still->Add<ContactRecorder>();
    BodyOf(mover).SetVelocity({3.0f, 0.0f, 0.0f});

    for (int i = 0; i < 50 && onMover.collisions.empty(); ++i) {
        physics.Step();
    }
    ASSERT_THAT(onMover.collisions, ElementsAre("Still"));
    EXPECT_THAT(onStill.collisions, ElementsAre("Mover"));
    EXPECT_EQ(onMover.records[0].body, Ref<RigidBody>(&BodyOf(still)));
    EXPECT_NEAR(onMover.records[0].relativeVelocity.x, 3.0f, 1e-3f);
    EXPECT_NEAR(onStill.records[0].relativeVelocity.x, -3.0f, 1e-3f);

    // Held still against each other they stay touching: no new event.
    BodyOf(mover).SetVelocity({0.0f, 0.0f, 0.0f});
    BodyOf(still).SetVelocity({0.0f, 0.0f, 0.0f});
    RunSeconds(0.3f);
    EXPECT_EQ(onMover.collisions.size(), 1u);

    BodyOf(mover).SetVelocity({-3.0f, 0.0f, 0.0f});
    BodyOf(still).SetVelocity({0.0f, 0.0f, 0.0f});
    RunSeconds(0.4f);
    EXPECT_EQ(onMover.collisions.size(), 1u) << "parting raises nothing";

    BodyOf(mover).SetVelocity({3.0f, 0.0f, 0.0f});
    RunSeconds(0.6f);
    EXPECT_THAT(onMover.collisions, ElementsAre("Still", "Still"));
    EXPECT_THAT(onStill.collisions, ElementsAre("Mover", "Mover"));
}

TEST_F(ContactEventTest, EventsReachTheCollidersObjectAndItsBodysObject) {
    AddGround();
    Ref<SceneObject> group = scene.CreateObject("Group");
    group->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    group->Add<RigidBody>();
    auto& onGroup = group->Add<ContactRecorder>();
    Ref<SceneObject> part = scene.CreateObject("Part", group.Get());
    part->Add<BoxShape>();
    auto& onPart = part->Add<ContactRecorder>();

    RunSeconds(2.0f);

    EXPECT_THAT(onPart.collisions, ElementsAre("Ground"));
    EXPECT_THAT(onGroup.collisions, ElementsAre("Ground"));
    EXPECT_NEAR(group->GetTransform().Position().y, 0.5f, 0.02f)
        << "the child's collider is the body's shape";
}

TEST_F(ContactEventTest, EachColliderPairOfABodyOfSeveralCollidersRaisesItsOwnEvent) {
    AddGround();
    Ref<SceneObject> group = scene.CreateObject("Group");
    group->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    group->Add<RigidBody>();
    std::vector<ContactRecorder*> parts;
    for (const float x : {-1.0f, 1.0f}) {
        Ref<SceneObject> part = scene.CreateObject(x < 0 ? "Left" : "Right", group.Get());
        part->GetTransform().SetLocalPosition({x, 0.0f, 0.0f});
        part->Add<BoxShape>();
        parts.push_back(&part->Add<ContactRecorder>());
    }
    auto& onGroup = group->Add<ContactRecorder>();

    RunSeconds(2.0f);

    EXPECT_THAT(parts[0]->collisions, ElementsAre("Ground"));
    EXPECT_THAT(parts[1]->collisions, ElementsAre("Ground"));
    EXPECT_THAT(onGroup.collisions, ElementsAre("Ground", "Ground"));
}

TEST_F(ContactEventTest, AReceiverMayDestroyTheOtherSideWhileEventsAreDelivered) {
    struct Destroyer final : Component {
        void OnCollisionBegin(const Collision& collision) override {
            if (RigidBody* body = collision.body.Get()) {
                GetScene()->Destroy(body->GetObject());
            }
        }
    };
    Ref<SceneObject> ground = AddGround();
    ground->Add<Destroyer>();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 1.0f, 0.0f});
    std::vector<std::string> boxEvents;
    box->Add<ContactRecorder>().outliving = &boxEvents;

    RunSeconds(1.0f);

    EXPECT_FALSE(box);
    EXPECT_EQ(physics.BodyCount(), 0u);
    EXPECT_THAT(boxEvents, IsEmpty()) << "the box was gone before its turn came";
}

TEST_F(ContactEventTest, ABodyAsleepWhereATriggerAppearsIsStillReported) {
    AddGround();
    Ref<SceneObject> box = AddBox("Box", {0.0f, 0.5f, 0.0f});
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(box).IsSleeping());

    Ref<SceneObject> volume = AddVolume(scene, "Water");
    auto& inVolume = volume->Add<ContactRecorder>();
    RunSeconds(0.1f);

    EXPECT_THAT(inVolume.triggers, ElementsAre("Box"));
}

TEST_F(ContactEventTest, PairsThatSleepTouchingBeginNothingWhenTheyWakeAndAgainOnlyAfterParting) {
    AddGround();
    Ref<SceneObject> lower = AddBox("Lower", {0.0f, 0.5f, 0.0f});
    Ref<SceneObject> upper = AddBox("Upper", {0.0f, 1.5f, 0.0f});
    auto& onLower = lower->Add<ContactRecorder>();
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(lower).IsSleeping());
    ASSERT_TRUE(BodyOf(upper).IsSleeping());
    ASSERT_THAT(onLower.collisions, ElementsAre("Ground", "Upper"));

    // Woken while the pairs still touch: nothing begins, whatever slept in between.
    BodyOf(lower).WakeUp();
    BodyOf(upper).WakeUp();
    RunSeconds(0.5f);
    EXPECT_THAT(onLower.collisions, ElementsAre("Ground", "Upper"));

    // Asleep again; then the upper box is lifted away and dropped back: only its pair begins again.
    RunSeconds(4.0f);
    upper->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    RunSeconds(3.0f);
    EXPECT_THAT(onLower.collisions, ElementsAre("Ground", "Upper", "Upper"));
}

TEST_F(ContactEventTest, ASleepingBodysPairsCarryOverWhenItsColliderMovesToTheBodyAboveIt) {
    // The inner body's collider rests on the ground; when the inner body goes, the collider becomes part
    // of the outer body, still touching: no new event. The outer body falls from higher up and so falls
    // asleep later than the inner one.
    AddGround();
    Ref<SceneObject> outer = AddBox("Outer", {3.0f, 4.0f, 0.0f});
    Ref<SceneObject> inner = AddBox("Inner", {0.0f, 0.5f, 0.0f}, outer.Get());
    auto& onInner = inner->Add<ContactRecorder>();
    RunSeconds(5.0f);
    ASSERT_TRUE(BodyOf(outer).IsSleeping());
    ASSERT_TRUE(BodyOf(inner).IsSleeping());
    ASSERT_THAT(onInner.collisions, ElementsAre("Ground"));

    inner->Find<RigidBody>()->SetEnabled(false);
    RunSeconds(0.5f);
    EXPECT_THAT(onInner.collisions, ElementsAre("Ground"));
}

// A body that sleeps through steps is passed by the pose sync until something wakes it; each way of
// setting a sleeping box moving must reach the next step, and the contact the box makes is reported in
// the step the two meet, with the velocity it had before that step.
TEST_F(ContactEventTest, ASleepingBodySetMovingAnyWayReportsTheContactItMakesWhenItMakesIt) {
    struct Case {
        const char* how;
        void (*start)(RigidBody& mover);
        // Steps until the boxes meet: the first step moves the box across the gap.
        int steps;
        float velocityAtContact;
    };
    const Case cases[] = {
        {"velocity",
         [](RigidBody& mover) {
             mover.SetVelocity({3.0f, 0.0f, 0.0f});
         },
         2, 3.0f},
        // The force acts in the first step, as the velocity does from the start of it.
        {"force",
         [](RigidBody& mover) {
             mover.AddForce({150.0f, 0.0f, 0.0f});
         },
         2, 3.0f},
        {"moved from code into its neighbour",
         [](RigidBody& mover) {
             mover.GetTransform().SetPosition({-0.95f, 0.5f, 0.0f});
         },
         1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Ref<SceneObject> ground = AddGround();
        Ref<SceneObject> mover = AddBox("Mover", {-1.02f, 0.5f, 0.0f});
        Ref<SceneObject> still = AddBox("Still", {0.0f, 0.5f, 0.0f});
        auto& onMover = mover->Add<ContactRecorder>();
        RunSeconds(4.0f);
        ASSERT_TRUE(BodyOf(mover).IsSleeping());
        ASSERT_TRUE(BodyOf(still).IsSleeping());
        ASSERT_THAT(onMover.collisions, ElementsAre("Ground"));

        c.start(BodyOf(mover));
        for (int i = 0; i < c.steps; ++i) {
            physics.Step();
        }

        ASSERT_THAT(onMover.collisions, ElementsAre("Ground", "Still"));
        // Friction with the ground takes a little of the speed in the first step.
        EXPECT_NEAR(onMover.records[1].relativeVelocity.x, c.velocityAtContact, 0.1f);
        for (const auto& object : {ground, mover, still}) {
            scene.Destroy(*object);
        }
        physics.Step();
    }
}

} // namespace
} // namespace Engine::Testing
