/*
 * Runs small scenes through the physics world and checks where bodies come to rest, which
 * colliders they own and what contacts they report. Most tests follow one path: build objects,
 * step the simulation until they settle, change something from code, then step again and compare
 * positions. The expected heights follow from the shapes: the ground's surface is at y = 0 and an
 * unscaled box has half-height 0.5, so a box lying on the ground has its centre at 0.5. Several
 * tests first require a body to be asleep, because a change made elsewhere must then wake it.
 */
#include "engine/graphics/mesh.hpp"
#include "engine/physics/capsule_shape.hpp"
#include "engine/physics/mesh_shape.hpp"
#include "engine/physics/sphere_shape.hpp"
#include "tests/engine/physics/physics_test_scene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

using ::testing::ElementsAre;

using ColliderTest = PhysicsScene;

// A static platform 4 x 1 x 4 whose top face is at y = 3.
Ref<SceneObject> AddPlatform(Scene& scene) {
    Ref<SceneObject> platform = scene.CreateObject("Platform");
    // The centre is at 2.5 and half the height is 0.5, which puts the top at 3 and leaves a gap of
    // 2 above the ground.
    platform->GetTransform().SetLocalPosition({0.0f, 2.5f, 0.0f});
    platform->Add<BoxShape>().SetSize({4.0f, 1.0f, 4.0f});
    return platform;
}

TEST_F(ColliderTest, ADisabledColliderStopsCollidingAndAnEnabledOneStarts) {
    AddGround();
    Ref<SceneObject> platform = AddPlatform(scene);
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    RunSeconds(4.0f);
    // Platform top 3 plus the box's half-height 0.5.
    ASSERT_NEAR(box->GetTransform().Position().y, 3.5f, 0.02f);
    // Without this the next part would prove less: a box still awake would fall anyway once its
    // support is gone.
    ASSERT_TRUE(BodyOf(box).IsSleeping());

    platform->Find<BoxShape>()->SetEnabled(false);
    RunSeconds(2.0f);
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.02f) << "the sleeping box was woken and fell";

    platform->Find<BoxShape>()->SetEnabled(true);
    // The box lies on the ground under the platform by now, so it has to be lifted above it to
    // land on it again.
    box->GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
    RunSeconds(2.0f);
    EXPECT_NEAR(box->GetTransform().Position().y, 3.5f, 0.02f);
}

TEST_F(ColliderTest, DisablingOneColliderOfABodyRebuildsItsShape) {
    AddGround();
    Ref<SceneObject> group = scene.CreateObject("Group");
    group->GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    group->Add<RigidBody>();
    Ref<SceneObject> low = scene.CreateObject("Low", group.Get());
    low->GetTransform().SetLocalPosition({0.0f, -1.0f, 0.0f});
    low->Add<BoxShape>();
    Ref<SceneObject> high = scene.CreateObject("High", group.Get());
    high->Add<BoxShape>();
    RunSeconds(3.0f);
    // The low box hangs 1 below the group and reaches another 0.5 down, so the group's origin
    // rests at 1.5.
    ASSERT_NEAR(group->GetTransform().Position().y, 1.5f, 0.02f);
    ASSERT_EQ(BodyOf(group).Colliders().size(), 2u);

    low->Find<BoxShape>()->SetEnabled(false);
    RunSeconds(2.0f);

    EXPECT_EQ(BodyOf(group).Colliders().size(), 1u);
    // Only the high box is left, centred on the group's origin, so the group drops by 1 to 0.5.
    EXPECT_NEAR(group->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(ColliderTest, AKinematicChildFollowsItsMovingParent) {
    Ref<SceneObject> carrier = scene.CreateObject("Carrier");
    Ref<SceneObject> rider = AddBox("Rider", {0.0f, 0.0f, 5.0f}, carrier.Get());
    BodyOf(rider).SetKinematic(true);
    physics.Step();

    for (int i = 1; i <= 10; ++i) {
        carrier->GetTransform().SetLocalPosition({0.1f * i, 0.0f, 0.0f});
        physics.Step();
    }

    // Nobody sets a velocity: it is derived from the parent's motion, 0.1 per step divided by the
    // length of a step.
    EXPECT_NEAR(BodyOf(rider).Velocity().x, 0.1f / PhysicsWorld::fixedTimeStep, 1e-3f);
    const auto hit = physics.Raycast({1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->Name(), "Rider");
    EXPECT_FALSE(physics.Raycast({-0.7f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f)) << "it left its old place";
}

TEST_F(ColliderTest, AKinematicBodyPushesADynamicOne) {
    Ref<SceneObject> pusher = AddBox("Pusher", {-2.0f, 5.0f, 0.0f});
    BodyOf(pusher).SetKinematic(true);
    Ref<SceneObject> box = AddBox("Box", {0.0f, 5.0f, 0.0f});
    // Nothing is below the box, so without gravity it stays at the pusher's height and only the
    // push can move it.
    BodyOf(box).SetGravity(false);

    // 40 steps of 0.05 take the pusher from x = -2 to 0. Its right face ends at 0.5, so a box that
    // was not pushed would overlap it.
    for (int i = 1; i <= 40; ++i) {
        pusher->GetTransform().SetPosition({-2.0f + 0.05f * i, 5.0f, 0.0f});
        physics.Step();
    }

    EXPECT_GT(box->GetTransform().Position().x, 0.5f);
}

TEST_F(ColliderTest, ADestroyedObjectTestsAbsentAtOnceLeavesTheWorldByTheNextStepAndWhatRestedOnItFalls) {
    AddGround();
    Ref<SceneObject> support = AddBox("Support", {0.0f, 0.5f, 0.0f});
    Ref<SceneObject> top = AddBox("Top", {0.0f, 1.5f, 0.0f});
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(top).IsSleeping());
    // The ground has a collider but no body, so only the two boxes count.
    ASSERT_EQ(physics.BodyCount(), 2u);

    scene.Destroy(*support);
    // The reference tests false straight after Destroy, before any step; the body count is checked
    // only after the next one.
    EXPECT_FALSE(support);
    physics.Step();
    EXPECT_EQ(physics.BodyCount(), 1u);
    EXPECT_EQ(physics.CollisionObjectCount(), 2u) << "the top box and the ground";

    RunSeconds(2.0f);
    EXPECT_NEAR(top->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(ColliderTest, ACollisionBeginGoesToAColliderWithoutABodyToo) {
    Ref<SceneObject> ground = AddGround();
    auto& onGround = ground->Add<ContactRecorder>();
    AddBox("Box", {0.0f, 2.0f, 0.0f});

    RunSeconds(1.0f);

    EXPECT_THAT(onGround.collisions, ElementsAre("Box"));
    ASSERT_EQ(onGround.records.size(), 1u);
    EXPECT_TRUE(onGround.records[0].body);
    // The velocity is the receiver's own minus the other side's: 0 minus a downward speed is
    // positive.
    EXPECT_GT(onGround.records[0].relativeVelocity.y, 1.0f) << "the ground is still, the box fell onto it";
}

TEST_F(ColliderTest, EveryShapeComesToRestOnTheGroundAtItsSize) {
    AddGround();
    struct Case {
        const char* name;
        float restingHeight;
    };
    // The four objects start 6 units from the centre on different sides, so that they land without
    // touching each other.
    Ref<SceneObject> sphere = scene.CreateObject("Sphere");
    sphere->GetTransform().SetPosition({-6.0f, 3.0f, 0.0f});
    sphere->Add<RigidBody>();
    sphere->Add<SphereShape>().SetRadius(0.75f);

    Ref<SceneObject> capsule = scene.CreateObject("Capsule");
    capsule->GetTransform().SetPosition({0.0f, 3.0f, 6.0f});
    capsule->Add<RigidBody>().SetKinematic(false);
    auto& capsuleShape = capsule->Add<CapsuleShape>();
    // Lying along X, the capsule rests on its side, so its height above the ground is the radius
    // 0.4 whatever its length.
    capsuleShape.SetAxis(CapsuleShape::Axis::X);
    capsuleShape.SetRadius(0.4f);
    capsuleShape.SetHeight(3.0f);

    Ref<SceneObject> hull = scene.CreateObject("Hull");
    hull->GetTransform().SetPosition({6.0f, 3.0f, 0.0f});
    hull->Add<RigidBody>();
    auto& hullCollider = hull->Add<MeshShape>();
    hullCollider.SetConvex(true);
    std::vector<glm::vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose the signs of x, y and z, giving each corner once: i = 5
        // is binary 101, which gives (1, -0.25, 1).
        corners.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 0.25f : -0.25f, i & 4 ? 1.0f : -1.0f});
    }
    hullCollider.SetVertices(corners);

    Ref<SceneObject> scaled = AddBox("Scaled", {0.0f, 3.0f, -6.0f});
    // The scale must reach the shape: a height of 1 times 3 gives a half-height of 1.5.
    scaled->GetTransform().SetLocalScale({2.0f, 3.0f, 2.0f});

    RunSeconds(4.0f);

    EXPECT_NEAR(sphere->GetTransform().Position().y, 0.75f, 0.03f);
    EXPECT_NEAR(capsule->GetTransform().Position().y, 0.4f, 0.03f);
    EXPECT_NEAR(hull->GetTransform().Position().y, 0.25f, 0.05f);
    EXPECT_NEAR(scaled->GetTransform().Position().y, 1.5f, 0.03f);
}

TEST_F(ColliderTest, ABoxLandsOnAConcaveMeshOfItsOwnTrianglesOrOfAMeshAsset) {
    const std::vector<glm::vec3> corners{
        {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, {-5.0f, 0.0f, 5.0f}};
    Mesh asset("floor");
    asset.SetPositions(corners);
    // Both triangles are wound so that their normals point up, towards the falling box. Corners 0
    // and 2 are shared along the diagonal.
    asset.SetIndices({0, 2, 1, 0, 3, 2});
    for (const bool fromAsset : {false, true}) {
        Ref<SceneObject> floor = scene.CreateObject("Floor");
        floor->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
        auto& mesh = floor->Add<MeshShape>();
        if (fromAsset) {
            mesh.SetMesh(Ref<Mesh>(&asset));
        } else {
            mesh.SetVertices(corners);
            mesh.SetIndices({0, 2, 1, 0, 3, 2});
        }
        Ref<SceneObject> box = AddBox("Box", {0.0f, 4.0f, 0.0f});
        auto& onBox = box->Add<ContactRecorder>();

        RunSeconds(3.0f);

        // The floor object lifts the flat mesh to y = 1, and the box's half-height adds 0.5.
        EXPECT_NEAR(box->GetTransform().Position().y, 1.5f, 0.03f)
            << (fromAsset ? "mesh asset" : "own triangles");
        EXPECT_THAT(onBox.collisions, ElementsAre("Floor"));
        // The second pass builds its floor and box in the same places, so those of the first must
        // be gone before it starts.
        scene.Destroy(*floor);
        scene.Destroy(*box);
        scene.Tick(0.0f);
    }
}

TEST_F(ColliderTest, AColliderBelongsToTheNearestBodyAboveIt) {
    Ref<SceneObject> outer = AddBox("Outer", {0.0f, 5.0f, 0.0f});
    Ref<SceneObject> inner = AddBox("Inner", {0.0f, 7.0f, 0.0f}, outer.Get());
    Ref<SceneObject> part = scene.CreateObject("Part", inner.Get());
    auto& partCollider = part->Add<SphereShape>();
    RunSeconds(0.1f);

    EXPECT_EQ(partCollider.AttachedBody(), Ref<RigidBody>(&BodyOf(inner)));
    // A disabled body is passed over in the search upwards, so the next one above takes the
    // collider. No step is needed for the answer to change.
    inner->Find<RigidBody>()->SetEnabled(false);
    EXPECT_EQ(partCollider.AttachedBody(), Ref<RigidBody>(&BodyOf(outer)));
    // The inner body is still disabled, so leaving the outer object takes away the last body above
    // the part.
    inner->SetParent(nullptr, true);
    EXPECT_TRUE(partCollider.AttachedBody().IsEmpty()) << "no body above it any more: scenery";
}

TEST_F(ColliderTest, AShapeMovedFromCodeUnderASleepingBodyMovesItsShapeAndWakesIt) {
    AddGround();
    Ref<SceneObject> body = scene.CreateObject("Body");
    body->GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
    body->Add<RigidBody>();
    Ref<SceneObject> part = scene.CreateObject("Part", body.Get());
    part->Add<BoxShape>();
    RunSeconds(4.0f);
    ASSERT_TRUE(BodyOf(body).IsSleeping());

    // The part is lifted above the body's origin: the body now rests on nothing and falls until the
    // part stands on the ground.
    part->GetTransform().SetLocalPosition({0.0f, 2.0f, 0.0f});
    RunSeconds(0.1f);
    EXPECT_FALSE(BodyOf(body).IsSleeping());
    RunSeconds(3.0f);
    // The part stands 2 above the body's origin, so the origin itself ends near y = -1.5, below
    // the surface: only the collider is stopped by the ground.
    EXPECT_NEAR(part->GetTransform().Position().y, 0.5f, 0.05f);
}

} // namespace
} // namespace Engine::Testing
