/*
 * Casts rays into small scenes and checks which collider is reported, at what distance, and when
 * there is no hit at all. Most scenes put two candidates on one line, so that the nearer one wins
 * unless a layer mask, the length or the trigger flag rules it out. No test runs a physics step,
 * so each cast has to work from the transforms as they stand at the call.
 */
#include "engine/physics/sphere_shape.hpp"
#include "tests/engine/physics/physics_test_scene.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace Engine::Testing {
namespace {

using RaycastTest = PhysicsScene;

// Turns a layer number into its mask bit, so Layer(10) is 1024 and Layer(0) | Layer(10) is 1025.
// The number must lie in 0 to 31, since a wider shift of a 32-bit value is undefined.
constexpr std::uint32_t Layer(int layer) {
    return 1u << layer;
}

TEST_F(RaycastTest, ARayHitsOnlyCollidersOnMaskedLayersAndNothingBeyondItsLength) {
    Ref<SceneObject> nearBox = AddBox("Near", {0.0f, 0.0f, 5.0f});
    Ref<SceneObject> farBox = AddBox("Far", {0.0f, 0.0f, 10.0f});
    farBox->SetLayer(10);
    for (const auto& box : {nearBox, farBox}) {
        BodyOf(box).SetKinematic(true);
    }

    struct Case {
        std::uint32_t mask;
        float maxLength;
        const char* expected; // nullptr: no hit
        float distance;
    };
    // The boxes have half size 0.5, so their near faces lie at 4.5 and 9.5. Lengths 9.4 and 9.6
    // fall just short of the far face and just past it, and a length of 0 reaches nothing.
    const Case cases[] = {
        {PhysicsWorld::allLayers, 500.0f, "Near", 4.5f},
        {Layer(10), 500.0f, "Far", 9.5f},
        {Layer(0) | Layer(10), 500.0f, "Near", 4.5f},
        {Layer(10), 9.4f, nullptr, 0.0f},
        {Layer(10), 9.6f, "Far", 9.5f},
        {Layer(3), 500.0f, nullptr, 0.0f},
        {PhysicsWorld::allLayers, 0.0f, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        // The direction has length 2 on purpose: distances and the maximum length must still count
        // in world units. If they scaled with the direction, a length of 9.4 would reach 18.8 and
        // hit the far box.
        const auto hit = physics.Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, c.maxLength, c.mask);
        if (c.expected == nullptr) {
            EXPECT_FALSE(hit.has_value()) << "mask " << c.mask << " length " << c.maxLength;
            // Without a hit there is nothing to read, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(hit.has_value()) << "mask " << c.mask << " length " << c.maxLength;
        EXPECT_EQ(hit->object->Name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit->body, hit->object->Find<RigidBody>());
    }
}

// The front box has its centre at 6 - 1 = 5 and its face at 4.5; the sphere has its centre at 7
// and is met at 6.5. Masking out the front collider must let the ray pass on to the back one,
// although both belong to the same body.
TEST_F(RaycastTest, LayersAreTestedPerColliderOfABodyOfSeveralColliders) {
    Ref<SceneObject> group = scene.CreateObject("Group");
    group->GetTransform().SetPosition({0.0f, 0.0f, 6.0f});
    group->Add<RigidBody>().SetKinematic(true);
    Ref<SceneObject> front = scene.CreateObject("Front", group.Get());
    front->GetTransform().SetLocalPosition({0.0f, 0.0f, -1.0f});
    front->Add<BoxShape>();
    Ref<SceneObject> back = scene.CreateObject("Back", group.Get());
    back->GetTransform().SetLocalPosition({0.0f, 0.0f, 1.0f});
    back->Add<SphereShape>();
    back->SetLayer(10);

    const auto onTen = physics.Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 500.0f, Layer(10));
    ASSERT_TRUE(onTen.has_value());
    EXPECT_EQ(onTen->object->Name(), "Back");
    // The hit names the object that carries the collider, while the body is found on the parent.
    EXPECT_EQ(onTen->collider->GetObject().Name(), "Back");
    EXPECT_EQ(onTen->body->GetObject().Name(), "Group");
    EXPECT_NEAR(onTen->distance, 6.5f, 1e-3f);

    const auto any = physics.Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 500.0f);
    ASSERT_TRUE(any.has_value());
    EXPECT_EQ(any->object->Name(), "Front");
    EXPECT_NEAR(any->distance, 4.5f, 1e-3f);
}

TEST_F(RaycastTest, ARaySeesTransformsMovedSinceTheLastStepAndCollidersWithoutABody) {
    Ref<SceneObject> wall = scene.CreateObject("Wall");
    wall->Add<BoxShape>().SetSize({1.0f, 4.0f, 4.0f});
    wall->GetTransform().SetPosition({3.0f, 0.0f, 0.0f});

    auto hit = physics.Raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
    EXPECT_FALSE(hit->body);
    EXPECT_TRUE(hit->body.IsEmpty());

    // Moved again with no step in between: the near face goes from 2.5 to 6.5, and the second cast
    // must see it there.
    wall->GetTransform().SetPosition({7.0f, 0.0f, 0.0f});
    hit = physics.Raycast({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 6.5f, 1e-3f);
}

TEST_F(RaycastTest, TriggersAreHitUnlessTheCallerLeavesThemOut) {
    Ref<SceneObject> volume = scene.CreateObject("Volume");
    volume->GetTransform().SetPosition({0.0f, 0.0f, 3.0f});
    volume->Add<BoxShape>().SetTrigger(true);
    Ref<SceneObject> wall = scene.CreateObject("Wall");
    wall->GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
    wall->Add<BoxShape>();

    const auto withTriggers = physics.Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f);
    ASSERT_TRUE(withTriggers.has_value());
    EXPECT_EQ(withTriggers->object->Name(), "Volume");

    // The trigger at z = 3 stands in front of the wall at z = 8, so leaving triggers out must let
    // the ray go through it instead of ending the search there.
    const auto solidOnly =
        physics.Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, PhysicsWorld::allLayers, false);
    ASSERT_TRUE(solidOnly.has_value());
    EXPECT_EQ(solidOnly->object->Name(), "Wall");
}

TEST_F(RaycastTest, ADegenerateRayHitsNothing) {
    AddBox("Box", {0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(physics.Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, 100.0f));
    EXPECT_FALSE(physics.Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, -1.0f));
    EXPECT_FALSE(physics.Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, NAN}, 100.0f));
    // An infinite length is valid. With the same origin and direction as the refused cases it hits
    // the box, so those misses come from their bad argument and not from the placement.
    EXPECT_TRUE(physics.Raycast({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, INFINITY));
}

} // namespace
} // namespace Engine::Testing
