/*
 * Lets boxes fall into a trigger volume or onto a solid slab and checks what the stage controller
 * was told. Each test builds its scene, registers a box as a target or leaves it out, runs some
 * frames and reads the calls the controller recorded. The two surfaces differ in effect: the water
 * takes a registered object off the controller but leaves it alive, while the slab destroys it but
 * leaves it registered.
 */
#include "stage/stage_object.hpp"
#include "stage/trigger_counter.hpp"
#include "stage/trigger_destroyer.hpp"
#include "stage_test_scene.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

class TriggerTest : public StageTestScene {
protected:
    /// A trigger volume 10 x 2 x 10 centred at y = -1 (the water) with a counter on it.
    Engine::Ref<Engine::SceneObject> MakeWater() {
        auto water = MakeObject("Water", {0.0f, -1.0f, 0.0f});
        auto& volume = water->Add<Engine::BoxShape>();
        volume.SetSize({10.0f, 2.0f, 10.0f});
        volume.SetTrigger(true);
        water->Add<TriggerCounter>();
        return water;
    }

    /// A solid slab whose top is at y = 0, with a destroyer on it.
    Engine::Ref<Engine::SceneObject> MakeCrusher() {
        auto crusher = MakeGround("Crusher");
        crusher->Add<TriggerDestroyer>();
        return crusher;
    }
};

TEST_F(TriggerTest, ABodyFallingIntoTheWaterIsReportedAndItsStageObjectRemoved) {
    MakeWater();
    auto box = MakeBox<StageObject>("Box", {0.0f, 2.0f, 0.0f});
    controller->AddTarget(box);
    const Engine::Ref<Engine::RigidBody> body = box->rigid;

    Frames(90);

    EXPECT_EQ(controller->triggerCalls, std::vector<Engine::Ref<Engine::RigidBody>>{body});
    EXPECT_FALSE(controller->IsRegistered(box));
    EXPECT_TRUE(box) << "the water removes, it does not destroy";
}

TEST_F(TriggerTest, AnUnregisteredBodyIsReportedButNothingIsRemoved) {
    MakeWater();
    // Dropped from y = 20, this box is still above the water (top at -1 + 2 / 2 = 0) after 60
    // frames, so the stranger's is the only report.
    auto registered = MakeBox<StageObject>("Registered", {3.0f, 20.0f, 0.0f});
    controller->AddTarget(registered);
    auto stranger = MakeBox<StageObject>("Stranger", {0.0f, 2.0f, 0.0f});

    Frames(60);

    EXPECT_EQ(controller->triggerCalls, std::vector<Engine::Ref<Engine::RigidBody>>{stranger->rigid});
    EXPECT_TRUE(controller->removeCalls.empty());
    EXPECT_TRUE(controller->IsRegistered(registered));
}

TEST_F(TriggerTest, ABodyEnteringTwiceIsRemovedOnce) {
    MakeWater();
    auto box = MakeBox<StageObject>("Box", {0.0f, 2.0f, 0.0f});
    controller->AddTarget(box);
    Frames(60);
    ASSERT_EQ(controller->triggerCalls.size(), 1u);
    // Lifting the box out of the volume makes its next fall a second entry; the velocity is zeroed
    // so that the fall starts from rest.
    box->GetTransform().SetPosition({0.0f, 4.0f, 0.0f});
    box->rigid->SetVelocity({0.0f, 0.0f, 0.0f});

    Frames(90);

    EXPECT_EQ(controller->triggerCalls.size(), 2u);
    // One result, not {true, false}: the second report leads to no further removal attempt.
    EXPECT_EQ(controller->removeResults, std::vector<bool>{true});
}

TEST_F(TriggerTest, ARegisteredObjectHittingTheDestroyerIsDestroyedButStaysRegistered) {
    MakeCrusher();
    auto box = MakeBox<StageObject>("Box", {0.0f, 2.0f, 0.0f});
    controller->AddTarget(box);

    Frames(90);

    EXPECT_FALSE(box);
    EXPECT_TRUE(controller->IsRegistered(box));
    EXPECT_TRUE(controller->removeCalls.empty());
}

TEST_F(TriggerTest, AnUnregisteredBodyHittingTheDestroyerIsIgnored) {
    MakeCrusher();
    auto stranger = MakeBox<StageObject>("Stranger", {0.0f, 2.0f, 0.0f});
    // Half of 0.5 is 0.25, so this shape, which has no stage object, rests its underside on the
    // slab's top from the start.
    auto scenery = MakeObject("Scenery", {3.0f, 0.25f, 0.0f});
    scenery->Add<Engine::BoxShape>().SetSize({0.5f, 0.5f, 0.5f});

    Frames(90);

    EXPECT_TRUE(stranger);
    EXPECT_TRUE(scenery);
    EXPECT_TRUE(controller->removeCalls.empty());
}

} // namespace
