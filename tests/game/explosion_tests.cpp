/*
 * Plays taps and blasts on small stages and checks what they cost, when they go off and how hard
 * they push. A tap on free ground explodes at once for free, while a tap on a stage object places
 * a charge that explodes after its fuse. Most tests tap through the session and advance frames,
 * since input and fuses only take effect as frames run. The push tests instead stop the automatic
 * physics and take one step by hand to measure a single force.
 */
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/label.hpp"
#include "game_test_support.hpp"
#include "stage/stage_object_tnt.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gmock/gmock.h>
#include <ostream>

namespace {

using Result = GamePlayController::GameResult;

// A point of the island's top, far from every fixture object that the tests below use.
constexpr glm::vec3 openGround{2.0f, 1.0f, 1.0f};

class Explosions : public GameTest {};

TEST_F(Explosions, ChargesInRangeSetEachOtherOffOneFuseApart) {
    Start({{fixture::twoCharges, 3}});
    Frames(5);
    // Ground next to the first charge: in reach of it, out of reach of the second.
    TapWorld({-3.2f, 1.0f, 0.0f});
    std::vector<double> times;
    // Read after the tap is requested but before a frame runs, so the ground blast itself is the
    // first change to be seen.
    auto count = ExplosionCount();
    RunUntil(
        [&] {
            // At most one time is stored per check. Two blasts in one frame would give a single
            // entry, so reaching three entries shows that they came in separate frames.
            if (ExplosionCount() != count) {
                count = ExplosionCount();
                times.push_back(GetScene().Clock().Time());
            }
            return times.size() == 3;
        },
        FramesIn(4.0f));
    ASSERT_EQ(times.size(), 3u) << "the ground blast, then the first charge, then the second";
    EXPECT_EQ(Controller().placeTNTTimes, 0) << "a ground tap spends no charge";
    for (std::size_t link = 1; link < times.size(); ++link) {
        const double gap = times[link] - times[link - 1];
        // A fuse may last from 0.8 to 1.0 seconds. Blasts are only noticed once per frame, so one
        // and a half frames of slack are allowed at both ends.
        EXPECT_GE(gap, 0.8 - 1.5 / fps) << link;
        EXPECT_LE(gap, 1.0 + 1.5 / fps) << link;
    }
    EXPECT_FALSE(FindStageObject("First"));
    EXPECT_FALSE(FindStageObject("Second"));
}

TEST_F(Explosions, ATapOnTheBaseExplodesAtOnceAndSpendsNoCharge) {
    Start({{fixture::farBox, 3}});
    Frames(5);
    TapWorld(openGround);
    Frames(1);
    EXPECT_EQ(ExplosionCount(), 1u);
    EXPECT_EQ(Controller().placeTNTTimes, 0);
    // Three charges were allowed and the counter still shows them all.
    EXPECT_EQ(Controller().tntTimesText->text, "x 3");
    EXPECT_TRUE(Controller().hasFirstClick);
}

TEST_F(Explosions, ATapOnARegisteredObjectNamedBasePlacesAChargeAndExplodesAtOnce) {
    Start({{fixture::heavyBox, 3}});
    Frames(5);
    // The tap ray hits the anvil's collider, so that is the object the name is read from.
    auto shape = GetScene().FindObject("Shape");
    ASSERT_TRUE(shape);
    // Only the child that carries the collider is renamed, so the stage object can still be found
    // as Anvil for the tap and the checks.
    ASSERT_EQ(shape->Parent(), &FindStageObject("Anvil")->GetObject());
    shape->SetName("Base");
    const auto& pool = Controller().explosionList;
    // Taken before the tap, because an effect moves to the back of the pool once it has been
    // played.
    const auto first = pool.front();

    TapObject("Anvil");
    Frames(1);

    EXPECT_EQ(Controller().placeTNTTimes, 1);
    EXPECT_EQ(Controller().tntTimesText->text, "x 2");
    // The anvil and the new charge, which is added at the end.
    ASSERT_EQ(Controller().targets().size(), 2u);
    const auto charge = Engine::RefCast<StageObject_TNT>(Controller().targets().back());
    ASSERT_TRUE(charge) << "the charge is placed";
    EXPECT_EQ(ExplosionCount(), 1u) << "and the hit point explodes without waiting for its fuse";
    EXPECT_EQ(first->PlayCount(), 1u);
    // The blast, played 0.6 above its point, is at the hit on the anvil's surface, right below the
    // charge (which that blast pushes straight up).
    const glm::vec3 hit = first->Origin() - glm::vec3(0.0f, 0.6f, 0.0f);
    // Offsets from the centre of a unit cube: on its surface the largest of the three is 0.5, for
    // example (0.2, 0.5, 0.1).
    const glm::vec3 local = glm::abs(hit - FindStageObject("Anvil")->GetTransform().Position());
    EXPECT_NEAR(std::max({local.x, local.y, local.z}), 0.5f, 0.01f);
    EXPECT_NEAR(charge->GetTransform().Position().x, hit.x, 0.01f);
    EXPECT_NEAR(charge->GetTransform().Position().z, hit.z, 0.01f);

    // 1.1 seconds lie beyond the longest fuse of 1.0 second.
    Frames(FramesIn(1.1f));
    EXPECT_EQ(ExplosionCount(), 2u) << "the charge still goes off on its fuse";
    // The count is still 1: neither the immediate blast nor the fuse spends a second charge.
    EXPECT_EQ(Controller().placeTNTTimes, 1);
}

TEST_F(Explosions, TheCounterCountsTheChargesDownAndSpentChargesStopEveryTap) {
    Start({{fixture::heavyBox, 3}});
    Frames(5);
    const std::string expected[] = {"x 2", "x 1", "x 0"};
    for (const auto& text : expected) {
        TapObject("Anvil");
        // Long enough for the next tap to be accepted, yet shorter than a fuse.
        Frames(FramesIn(0.3f));
        EXPECT_EQ(Controller().tntTimesText->text, text);
    }
    EXPECT_EQ(Controller().placeTNTTimes, 3);
    // Read only now, because after 3 x 0.3 = 0.9 seconds the first fuse may already have run out.
    const auto explosionsBefore = ExplosionCount();
    TapObject("Anvil");
    TapWorld(openGround);
    Frames(1);
    EXPECT_EQ(Controller().placeTNTTimes, 3);
    EXPECT_EQ(Controller().tntTimesText->text, "x 0");
    EXPECT_EQ(ExplosionCount(), explosionsBefore) << "not even the ground explodes";
}

TEST_F(Explosions, APlacedChargeSitsAQuarterAboveTheHitUnrotatedUnderTheStageRoot) {
    Start({{fixture::heavyBox, 3}});
    Frames(5);
    TapObject("Anvil");
    Frames(1);
    ASSERT_EQ(Controller().targets().size(), 2u);
    const auto charge = Engine::RefCast<StageObject_TNT>(Controller().targets().back());
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->GetObject().Parent(), Controller().targetsRoot.Get());
    const glm::quat rotation = charge->GetTransform().Rotation();
    // A quaternion and its negative describe the same rotation, so w may be 1 or -1 when there is
    // none.
    EXPECT_NEAR(std::abs(rotation.w), 1.0f, 1e-5f);
    // The hit lies on the anvil's surface; the charge a quarter above it.
    const glm::vec3 anvil = FindStageObject("Anvil")->GetTransform().Position();
    const glm::vec3 hit = charge->GetTransform().Position() - glm::vec3(0.0f, 0.25f, 0.0f);
    const glm::vec3 local = glm::abs(hit - anvil);
    EXPECT_NEAR(std::max({local.x, local.y, local.z}), 0.5f, 0.01f);
}

TEST_F(Explosions, HoldingThePointerFiresAtMostOncePerCooldown) {
    Start({{fixture::farBox, 3}});
    Frames(5);
    const glm::vec3 screen = Session().WorldToScreen(openGround);
    // Held for one second and one frame, starting with the next frame.
    Session().ScheduleTap(Session().FrameNumber() + 1, {screen.x, screen.y}, FramesIn(1.0f) + 1);
    Frames(FramesIn(1.0f) + 1);
    // Blasts at 0, 0.2, 0.4 and so on up to 1.0 seconds would make six. Each wait can only end on
    // a frame, which may stretch it enough to lose the last one, so five is accepted as well.
    EXPECT_GE(ExplosionCount(), 5u);
    EXPECT_LE(ExplosionCount(), 6u) << "the first tap and at most 5 more in one second";
}

// A click or tap shorter than a frame: pressed and released before the frame samples the pointer.
TEST_F(Explosions, APressReleasedWithinItsFrameStillTapsTheStageAndTheResultButton) {
    Start({{fixture::oneBox, 1}});
    Frames(5);
    const auto box = Session().ScreenPositionOf("Box");
    ASSERT_TRUE(box);
    // A hold of zero frames means press and release fall into the same frame.
    Session().ScheduleTap(Session().FrameNumber() + 1, *box, 0);
    Frames(1);
    EXPECT_EQ(Controller().placeTNTTimes, 1) << "the quick tap placed a charge";
    // Which result is reached does not matter here, only that the panel opens and offers its
    // button.
    ASSERT_TRUE(
        RunUntil([&] { return Controller().resultContainer->GetObject().IsEnabledSelf(); }, FramesIn(8.0f)));
    Frames(FramesIn(0.4f));
    const auto restart = Session().ScreenPositionOf("RestartButton");
    ASSERT_TRUE(restart);
    Session().ScheduleTap(Session().FrameNumber() + 1, *restart, 0);
    Frames(2);
    EXPECT_FALSE(Controller().resultContainer->GetObject().IsEnabledSelf()) << "the quick click restarted";
    // The restart also gives back the charge spent before it.
    EXPECT_EQ(Controller().placeTNTTimes, 0);
}

TEST_F(Explosions, TheEleventhExplosionReplaysTheFirstPooledEffect) {
    Start({{fixture::farBox, 3}});
    Frames(5);
    ASSERT_EQ(Controller().explosionList.size(), 10u);
    // Keeps hold of the effect itself, as its place in the list changes with the blasts.
    const auto first = Controller().explosionList.front();
    for (int i = 0; i < 11; ++i) {
        TapWorld(openGround);
        // A quarter of a second outlasts the pause between two blasts, so all eleven taps count.
        Frames(FramesIn(0.25f));
    }
    EXPECT_EQ(first->PlayCount(), 2u);
    EXPECT_EQ(Controller().explosionList.size(), 10u);
    // Ten blasts use each pooled effect once and bring this one to the front again. The eleventh
    // plays it a second time and moves it to the back, without the pool growing.
    EXPECT_EQ(Controller().explosionList.back(), first);
    EXPECT_NEAR(first->Origin().y, openGround.y + 0.6f, 0.05f) << "played 0.6 above the blast";
}

// Where the box stands relative to the blast and the speed it should gain from it.
struct PushCase : BwTesting::NamedCase {
    glm::vec3 offset; // from the blast to the box
    // Without gravity, which the test adds itself; all zeros mean that the blast does not reach
    // the box.
    glm::vec3 velocityChange;
};

// Test lists show a case by its name.
class Pushes : public GameTest, public ::testing::WithParamInterface<PushCase> {};

// The shipped scene: range 3, ratio 45, curve 1 at the centre and 0.4 at the edge; the far box
// weighs 1 kg and one step lasts 0.02 s.
TEST_P(Pushes, TheBlastAddsAForceUpwardsAndOutwardsScaledByTheCurve) {
    Start({{fixture::farBox, 3}});
    // Lets the box come to rest on the ground before the measurement.
    Frames(FramesIn(0.5f));
    auto& physics = Engine::PhysicsWorld::Of(GetScene());
    // From here on the world moves only through the single Step below, so exactly one step of
    // force is measured.
    physics.SetAutoSimulation(false);
    const auto box = FindStageObject("Box");
    const glm::vec3 before = box->rigid->Velocity();
    // Subtracting the offset puts the blast on the opposite side, so an offset of +x pushes the
    // box towards +x.
    Controller().ExplosionAtPoint(box->GetTransform().Position() - GetParam().offset);
    physics.Step();
    const glm::vec3 gravityStep{0.0f, -9.81f * 0.02f, 0.0f};
    const glm::vec3 change = box->rigid->Velocity() - before;
    // A box that is not pushed stays on the ground, which cancels gravity, so its speed does not
    // change. A pushed box leaves the ground and loses 9.81 x 0.02 = 0.196 of its upward speed in
    // the same step.
    const glm::vec3 expected = GetParam().velocityChange == glm::vec3(0.0f)
                                   ? glm::vec3(0.0f)
                                   : GetParam().velocityChange + gravityStep;
    EXPECT_NEAR(change.x, expected.x, 0.05f);
    EXPECT_NEAR(change.y, expected.y, 0.05f);
    EXPECT_NEAR(change.z, expected.z, 0.05f);
}

// Range x ratio x step is 3 x 45 x 0.02 = 2.7 for 1 kg. At the centre only the doubled upward part
// remains, 5.4. At the edge the curve gives 0.4, so 1.08 outwards and 2.16 upwards. 3.05 lies just
// outside the range of 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pushes,
    ::testing::Values(PushCase{"AtTheCentreStraightUp", {0, 0, 0}, {0, 2 * 1.0f * 3 * 45 * 0.02f, 0}},
                      PushCase{"AtTheEdgeWithTheCurvesLastValue",
                               {3, 0, 0},
                               {0.4f * 3 * 45 * 0.02f, 2 * 0.4f * 3 * 45 * 0.02f, 0}},
                      PushCase{"BeyondTheEdgeNotAtAll", {3.05f, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
