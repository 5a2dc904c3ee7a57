/*
 * Follows a charge from `Fire` through its fuse to the explosion and its removal from play. `Fire`
 * puts the fuse on the controller double's executor, which moves on only when the scene ticks, so
 * the tests step whole frames and then read the recorded explosions. Cases cover firing twice,
 * firing unregistered, destruction halfway through the fuse, and one charge setting off another.
 * Times are game time, so a run does not depend on how fast the machine is.
 */
#include "engine/tween/tween_system.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage_test_scene.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

class StageObjectTNTTest : public StageTestScene {
protected:
    /// A charge at `position` with a view child, registered unless told otherwise.
    Engine::Ref<StageObject_TNT> MakeCharge(const std::string& name, const glm::vec3& position,
                                            bool registered = true) {
        auto charge = MakeBox<StageObject_TNT>(name, position);
        // Kinematic, so gravity does not pull the charge down during the fuse and the explosion
        // position can be compared exactly with the starting one.
        charge->rigid->SetKinematic(true);
        charge->viewTrans = MakeObject(name + "View", {0.0f, 0.0f, 0.0f}, &charge->GetObject());
        if (registered) {
            controller->AddTarget(charge);
        }
        return charge;
    }

    /// Runs frames until `count` explosions happened or `seconds` of game time passed.
    void RunUntilExplosions(std::size_t count, float seconds) {
        const double end = scene.Clock().Time() + seconds;
        while (controller->explosions.size() < count && scene.Clock().Time() < end) {
            Frames(1);
        }
    }
};

TEST_F(StageObjectTNTTest, AFiredChargeExplodesAfterItsFuseAtItsPositionAndLeavesPlay) {
    // Fuse length may lie anywhere between `minFuse` and `maxFuse`, so the bounds are checked on
    // twenty charges instead of one.
    for (int trial = 0; trial < 20; ++trial) {
        auto charge = MakeCharge("TNT" + std::to_string(trial), {1.0f, 2.0f, 3.0f});
        const glm::vec3 position = charge->GetTransform().Position();
        const std::size_t before = controller->explosions.size();
        const double firedAt = scene.Clock().Time();

        charge->Fire();
        RunUntilExplosions(before + 1, 2.0f);

        ASSERT_EQ(controller->explosions.size(), before + 1);
        const double fuse = controller->explosions.back().time - firedAt;
        // The fuse counts from the executor pass after the one that started it, in whole frames.
        EXPECT_GE(fuse, StageObject_TNT::minFuse);
        // At 60 frames per second the two frames allow about 0.033 s beyond the longest fuse; the
        // last term absorbs rounding in the summed frame times.
        EXPECT_LE(fuse, StageObject_TNT::maxFuse + 2 * frameTime + 1e-4);
        EXPECT_EQ(controller->explosions.back().position, position);
        EXPECT_FALSE(charge) << "the charge destroys itself";
        EXPECT_FALSE(controller->IsRegistered(charge));
        ASSERT_FALSE(controller->removeCalls.empty());
        // The charge is already destroyed here, yet its reference still compares equal to the
        // logged one, since equality goes by identity.
        EXPECT_EQ(controller->removeCalls.back(), Engine::Ref<StageObject>(charge));
    }
}

TEST_F(StageObjectTNTTest, AChargeFiredTwiceExplodesOnce) {
    auto charge = MakeCharge("TNT", {0.0f, 1.0f, 0.0f});

    charge->Fire();
    Frames(10);
    charge->ReceiveExplosion();
    // The first fuse is still burning after 10 frames (1/6 s), and the second hit adds its own
    // fuse to the executor instead of being refused. The 150 frames after that, 2.5 s, let both
    // run out.
    EXPECT_EQ(controller->mainExecutor().Count(), 2u);
    Frames(150);

    EXPECT_EQ(controller->explosions.size(), 1u);
    EXPECT_EQ(controller->mainExecutor().Count(), 0u) << "the second fuse ends without effect";
}

TEST_F(StageObjectTNTTest, FireOnAnUnregisteredChargeDoesNothing) {
    auto charge = MakeCharge("TNT", {0.0f, 1.0f, 0.0f}, false);
    const glm::vec3 scale = charge->viewTrans->GetTransform().LocalScale();

    charge->Fire();
    EXPECT_EQ(controller->mainExecutor().Count(), 0u);
    EXPECT_EQ(Engine::TweenSystem::For(scene).ActiveCount(), 0u);
    Frames(10);

    EXPECT_EQ(charge->viewTrans->GetTransform().LocalScale(), scale) << "no shake starts";
    // With the 10 frames above this makes 90, or 1.5 s, so a fuse started by mistake would have
    // time to show.
    Frames(80);
    EXPECT_TRUE(charge);
    EXPECT_TRUE(controller->explosions.empty());
    EXPECT_TRUE(controller->removeCalls.empty());
}

TEST_F(StageObjectTNTTest, TheFuseShakesTheScaleAndRotationOfTheView) {
    auto charge = MakeCharge("TNT", {0.0f, 1.0f, 0.0f});
    auto view = charge->viewTrans;
    const glm::vec3 scale = view->GetTransform().LocalScale();
    const glm::quat rotation = view->GetTransform().LocalRotation();

    charge->Fire();
    // Checked before any frame runs, so both tweens must start inside `Fire` itself.
    EXPECT_EQ(Engine::TweenSystem::For(scene).ActiveCount(), 2u)
        << "a punch of the scale and one of the rotation";
    Frames(20);
    EXPECT_NE(view->GetTransform().LocalScale(), scale);
    EXPECT_NE(view->GetTransform().LocalRotation(), rotation);
    RunUntilExplosions(1, 2.0f);

    ASSERT_EQ(controller->explosions.size(), 1u);
    EXPECT_FALSE(view) << "the view goes with the charge";
}

TEST_F(StageObjectTNTTest, AChargeDestroyedDuringItsFuseDoesNotExplode) {
    auto charge = MakeCharge("TNT", {0.0f, 1.0f, 0.0f});

    charge->Fire();
    Frames(10);
    scene.Destroy(charge->GetObject());
    Frames(80);

    EXPECT_TRUE(controller->explosions.empty());
    // Destroying the object does not unregister it, so the fuse must notice the loss itself and
    // end without calling the controller.
    EXPECT_TRUE(controller->removeCalls.empty());
    EXPECT_EQ(controller->mainExecutor().Count(), 0u);
}

TEST_F(StageObjectTNTTest, ChargesInRangeSetEachOtherOffOneFuseApart) {
    // With a range of 3, the second charge is 2 away from the first and gets hit, while the far
    // one is 20 and 18 away from the two blasts and stays.
    controller->blastRange = 3.0f;
    auto first = MakeCharge("First", {0.0f, 1.0f, 0.0f});
    auto second = MakeCharge("Second", {2.0f, 1.0f, 0.0f});
    auto farAway = MakeCharge("Far", {20.0f, 1.0f, 0.0f});

    first->Fire();
    RunUntilExplosions(2, 3.0f);

    ASSERT_EQ(controller->explosions.size(), 2u);
    EXPECT_EQ(controller->explosions[0].position, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(controller->explosions[1].position, glm::vec3(2.0f, 1.0f, 0.0f));
    const double link = controller->explosions[1].time - controller->explosions[0].time;
    EXPECT_GE(link, StageObject_TNT::minFuse);
    EXPECT_LE(link, StageObject_TNT::maxFuse + 2 * frameTime + 1e-4);
    // Another 1.5 s of frames, so that a late third explosion would be counted.
    Frames(90);
    EXPECT_TRUE(farAway);
    EXPECT_EQ(controller->explosions.size(), 2u);
}

} // namespace
