/*
 * Checks how Transform composes local values into world values and back, keeps them over a
 * reparent, tracks changes and treats rotations. The tests build small trees in a Scene, change
 * one transform and read another, so a cached value that was not refreshed shows as a wrong
 * number. The rotation tests run their inputs through rotationSetters, a table of setters which
 * must agree on what they store, normalise and refuse. Angles are given in degrees and turned into
 * quaternions by EulerDegreesToQuat.
 */
#include "engine/core/assert.hpp"
#include "engine/core/euler_angles.hpp"
#include "engine/core/scene.hpp"
#include "tests/named_case.hpp"

#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Engine::Scene;

// An absolute margin, chosen to suit coordinates of around ten units, where neighbouring floats
// lie about 1e-6 apart.
constexpr float tolerance = 1e-4f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, const char* what) {
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped. Both inputs must have unit length for 1 to mean equal. The dot product is then the
    // cosine of half the angle between them, so the tolerance corresponds to about 1.6 degrees.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, tolerance) << what;
}

TEST(TransformTest, WorldValuesComposeFromTheRootDown) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    parent->GetTransform().SetLocalValues({10, 0, 0}, Engine::EulerDegreesToQuat({0, 90, 0}), {2, 2, 2});
    // Scale applies first, then rotation, then translation: {1, 0, 0} becomes {2, 0, 0}, the
    // quarter turn makes it {0, 0, -2}, and the parent's position makes it {10, 0, -2}.
    child->GetTransform().SetLocalPosition({1, 0, 0});

    ExpectNear(child->GetTransform().Position(), {10, 0, -2},
               "a quarter turn about Y takes +X to -Z, scaled by 2");
    ExpectNear(child->GetTransform().WorldScale(), {2, 2, 2}, "world scale");
    // The child's world position has just been read and may be cached, and only the parent is
    // touched here. Its rotation and scale stay, so the offset {0, 0, -2} is now added to {0, 5,
    // 0}.
    parent->GetTransform().SetLocalPosition({0, 5, 0});
    ExpectNear(child->GetTransform().Position(), {0, 5, -2}, "the cached world follows a parent's change");
}

TEST(TransformTest, WorldSettersInvertTheParent) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    // Turned about three axes and scaled unevenly, so the child gets its world position back only
    // if translation, rotation and scale are all undone, and in the right order.
    parent->GetTransform().SetLocalValues({1, 2, 3}, Engine::EulerDegreesToQuat({30, 45, 10}), {1, 2, 3});
    const glm::quat rotation = Engine::EulerDegreesToQuat({0, 0, 90});
    child->GetTransform().SetWorldPose({4, 5, 6}, rotation);
    ExpectNear(child->GetTransform().Position(), {4, 5, 6}, "world position");
    ExpectSameRotation(child->GetTransform().Rotation(), rotation, "world rotation");
}

// Holds the local poses of the two parents, which are both roots, so these are their world poses
// too. The child's own pose is the same in every case.
struct ReparentCase : BwTesting::NamedCase {
    glm::vec3 oldParentPosition;
    glm::vec3 oldParentEuler;
    glm::vec3 oldParentScale;
    glm::vec3 newParentPosition;
    glm::vec3 newParentEuler;
    glm::vec3 newParentScale;
};
class ReparentTest : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(ReparentTest, KeepsTheWorldPositionRotationAndScaleWhenAsked) {
    const ReparentCase& c = GetParam();
    Scene scene;
    auto oldParent = scene.CreateObject("Old");
    auto newParent = scene.CreateObject("New");
    auto child = scene.CreateObject("Child", oldParent.Get());
    oldParent->GetTransform().SetLocalValues(c.oldParentPosition,
                                             Engine::EulerDegreesToQuat(c.oldParentEuler), c.oldParentScale);
    newParent->GetTransform().SetLocalValues(c.newParentPosition,
                                             Engine::EulerDegreesToQuat(c.newParentEuler), c.newParentScale);
    // Three different positions and an uneven scale make swapped axes show up in the comparison.
    child->GetTransform().SetLocalValues({1, 2, 3}, Engine::EulerDegreesToQuat({0, 90, 0}), {1, 3, 0.5f});

    // Taken before the move, since the same calls answer for the new parent afterwards. The matrix
    // is compared as well because position, rotation and scale on their own cannot show a shear.
    const glm::vec3 position = child->GetTransform().Position();
    const glm::quat rotation = child->GetTransform().Rotation();
    const glm::vec3 scale = child->GetTransform().WorldScale();
    const glm::mat4 world = child->GetTransform().WorldMatrix();

    child->SetParent(newParent.Get(), true);

    EXPECT_EQ(child->Parent(), newParent.Get());
    ExpectNear(child->GetTransform().Position(), position, "position");
    ExpectSameRotation(child->GetTransform().Rotation(), rotation, "rotation");
    ExpectNear(child->GetTransform().WorldScale(), scale, "scale");
    const glm::mat4 after = child->GetTransform().WorldMatrix();
    // GLM matrices are indexed by column: the first three hold the turned and scaled axes and the
    // last the translation. The conversion to vec3 drops the bottom row.
    for (int column = 0; column < 4; ++column) {
        ExpectNear(glm::vec3(after[column]), glm::vec3(world[column]), "world matrix");
    }
}

// Uneven parent scales are paired with quarter turns only. Such a turn merely swaps axes, whereas
// other angles under an uneven scale would shear the child, and no local position, rotation and
// scale could then keep its matrix. The last case moves the child under a parent with an identity
// pose, where local and world values coincide. The names go through UpperCamelName because gtest
// does not allow spaces in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReparentTest,
    ::testing::Values(
        ReparentCase{"Translated", {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 4, 0}, {0, 0, 0}, {1, 1, 1}},
        ReparentCase{"Rotated", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {2, 0, 0}, {90, 0, 0}, {1, 1, 1}},
        ReparentCase{
            "uniformly scaled", {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {0, 180, 0}, {0.5f, 0.5f, 0.5f}},
        ReparentCase{"non-uniform scale with quarter turns",
                     {1, 2, 3},
                     {0, 90, 0},
                     {2, 1, 1},
                     {-1, 0, 0},
                     {0, 0, 90},
                     {1, 3, 1}},
        ReparentCase{"to the root", {5, 5, 5}, {0, 90, 0}, {1, 2, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}),
    [](const auto& info) { return BwTesting::UpperCamelName(info.param.name); });

TEST(TransformTest, ReparentingWithoutKeepingWorldKeepsTheLocalValues) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    auto child = scene.CreateObject("C");
    child->GetTransform().SetLocalPosition({1, 0, 0});
    // The numbers {1, 0, 0} are kept and read against the new parent, so the child jumps in the
    // world from X = 1 to 10 + 1 = 11.
    child->SetParent(parent.Get(), false);
    ExpectNear(child->GetTransform().LocalPosition(), {1, 0, 0}, "local");
    ExpectNear(child->GetTransform().Position(), {11, 0, 0}, "world");
}

TEST(TransformTest, ReparentingUnderItsOwnDescendantIsRefused) {
    Engine::ScopedThrowingAsserts throwing;
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    // Either call would close a loop in the tree, and a walk up through the parents would then
    // never reach a root.
    EXPECT_THROW(parent->SetParent(child.Get()), Engine::AssertionError);
    EXPECT_THROW(parent->SetParent(parent.Get()), Engine::AssertionError);
}

TEST(TransformTest, TheChangedFlagIsSetByEveryChangeAndClearedOnlyByCode) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    auto& transform = child->GetTransform();
    EXPECT_TRUE(transform.HasChanged()) << "new transforms start changed";
    transform.ClearChanged();
    // The parent is cleared too, so that the tick is the only thing that could set either flag
    // before the check.
    parent->GetTransform().ClearChanged();
    scene.Tick(0.01f);
    EXPECT_FALSE(transform.HasChanged()) << "the engine never sets or clears it on its own";

    using Change = void (*)(Engine::Transform&);
    // Each lambda captures nothing and so converts to a plain function pointer. The table mixes
    // local setters with world ones, since both kinds have to raise the flag.
    const Change changes[] = {
        [](Engine::Transform& t) {
            t.SetLocalPosition({1, 0, 0});
        },
        [](Engine::Transform& t) {
            t.SetLocalRotation(Engine::EulerDegreesToQuat({0, 10, 0}));
        },
        [](Engine::Transform& t) {
            t.SetLocalScale({2, 2, 2});
        },
        [](Engine::Transform& t) {
            t.SetPosition({3, 3, 3});
        },
        [](Engine::Transform& t) {
            t.LookAt({0, 0, 50});
        },
    };
    // Every change is made twice, first to the child and then to its parent. The child's flag is
    // cleared in between, so the second check cannot pass on what the first change left behind.
    for (Change change : changes) {
        transform.ClearChanged();
        change(transform);
        EXPECT_TRUE(transform.HasChanged());
        transform.ClearChanged();
        change(parent->GetTransform());
        EXPECT_TRUE(transform.HasChanged()) << "a parent's change moves the child in the world";
    }
    parent->GetTransform().ClearChanged();
    transform.SetLocalPosition({9, 9, 9});
    EXPECT_FALSE(parent->GetTransform().HasChanged()) << "a child's change leaves its parent alone";
}

TEST(TransformTest, TheVersionCountsChangesOfTheWorldPose) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    const auto before = child->GetTransform().Version();
    (void)child->GetTransform().Position();
    EXPECT_EQ(child->GetTransform().Version(), before) << "reading changes nothing";
    // Only the parent's local values change, so the child's count has to take in moves from above.
    // The check asks for growth and not for a step of one, which leaves the size of the step open.
    parent->GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_GT(child->GetTransform().Version(), before);
}

TEST(TransformTest, TheSubtreeVersionCountsChangesAnywhereBelowAndTheVersionOnlyOwnOnes) {
    Scene scene;
    auto root = scene.CreateObject("Root");
    auto middle = scene.CreateObject("Middle", root.Get());
    auto leaf = scene.CreateObject("Leaf", middle.Get());
    const auto rootVersion = root->GetTransform().Version();
    const auto rootSubtree = root->GetTransform().SubtreeVersion();
    const auto middleSubtree = middle->GetTransform().SubtreeVersion();

    leaf->GetTransform().SetLocalPosition({1, 0, 0});
    EXPECT_EQ(root->GetTransform().Version(), rootVersion) << "a child's move leaves its ancestors' poses";
    EXPECT_GT(root->GetTransform().SubtreeVersion(), rootSubtree);
    EXPECT_GT(middle->GetTransform().SubtreeVersion(), middleSubtree);

    // Read again after the leaf's own move, so that any growth seen below can come only from the
    // root's move.
    const auto leafVersion = leaf->GetTransform().Version();
    const auto leafSubtree = leaf->GetTransform().SubtreeVersion();
    root->GetTransform().SetLocalPosition({0, 1, 0});
    EXPECT_GT(leaf->GetTransform().Version(), leafVersion)
        << "an ancestor's move moves the leaf in the world";
    EXPECT_GT(leaf->GetTransform().SubtreeVersion(), leafSubtree);
}

TEST(TransformTest, TheCachedInverseFollowsEveryChangeAbove) {
    Scene scene;
    auto parent = scene.CreateObject("P");
    auto child = scene.CreateObject("C", parent.Get());
    child->GetTransform().SetLocalPosition({1, 2, 3});
    const glm::vec3 point(4, 5, 6);
    // The child has neither turn nor scale here, so the local point is {4, 5, 6} - {1, 2, 3} = {3,
    // 3, 3}. This call also gives the inverse a reason to be cached before the parent changes.
    EXPECT_NEAR(glm::length(child->GetTransform().ToLocalPoint(point) - glm::vec3(3, 3, 3)), 0.0f, 1e-5f);
    parent->GetTransform().SetLocalScale({2, 2, 2});
    // Under the doubled parent the child sits at {2, 4, 6} with a world scale of 2, so the point
    // becomes ({4, 5, 6} - {2, 4, 6}) / 2 = {1, 0.5, 0}.
    EXPECT_NEAR(glm::length(child->GetTransform().ToLocalPoint(point) - glm::vec3(1, 0.5f, 0)), 0.0f, 1e-5f)
        << "the parent's change made the child's cached inverse stale";
}

// Every setter that stores a rotation on a root object.
const std::pair<const char*, std::function<void(Engine::Transform&, const glm::quat&)>> rotationSetters[] = {
    {"SetLocalRotation",
     [](Engine::Transform& t, const glm::quat& q) {
         t.SetLocalRotation(q);
     }},
    {"SetRotation",
     [](Engine::Transform& t, const glm::quat& q) {
         // This one takes a world rotation. On a root that equals the local rotation, so the tests
         // can read every setter's result back through LocalRotation.
         t.SetRotation(q);
     }},
    {"SetLocalValues",
     [](Engine::Transform& t, const glm::quat& q) {
         t.SetLocalValues({1, 2, 3}, q, {1, 1, 1});
     }},
    {"SetWorldPose",
     [](Engine::Transform& t, const glm::quat& q) {
         t.SetWorldPose({1, 2, 3}, q);
     }},
};

std::vector<glm::quat> UnitRotations() {
    // GLM's constructor takes w first by default, so these are the identity and a half turn about
    // Z with a negative sign. The sign matters, as the setters must not flip a quaternion to its
    // equal opposite.
    std::vector<glm::quat> rotations = {glm::quat(1, 0, 0, 0), glm::quat(0, 0, 0, -1),
                                        glm::angleAxis(0.3f, glm::normalize(glm::vec3(1, 2, 3)))};
    for (const glm::vec3& degrees :
         {glm::vec3(17, -130, 41), glm::vec3(0, 90, 0), glm::vec3(-80, 170, -10)}) {
        rotations.push_back(Engine::EulerDegreesToQuat(degrees));
    }
    // A fixed seed repeats the same sequence on every run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    while (rotations.size() < 2000) {
        const glm::quat q(component(random), component(random), component(random), component(random));
        // Very short draws are skipped because dividing by a tiny length magnifies rounding. A
        // skipped draw is replaced, as the loop runs until the list holds 2000.
        if (glm::length(q) > 0.1f) {
            rotations.push_back(glm::normalize(q));
        }
    }
    return rotations;
}

double LengthSquared(const glm::quat& q) {
    // Each component is widened to double before it is multiplied, so measuring adds no float
    // rounding of its own. It also keeps huge inputs finite: a component of 3e30 squares to 9e60,
    // far beyond float but well within double.
    return double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
}

// The cosine of the angle between two quaternions as 4-vectors.
double Alignment(const glm::quat& a, const glm::quat& b) {
    const double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // Dividing by both lengths lets a scaled quaternion be compared with its normalised form;
    // neither may be zero. The sign is kept, unlike in ExpectSameRotation, so a result stored as
    // its negative would give -1 and fail.
    return dot / std::sqrt(LengthSquared(a) * LengthSquared(b));
}

TEST(TransformTest, AUnitRotationIsStoredBitForBitByEverySetter) {
    Scene scene;
    Engine::Transform& transform = scene.CreateObject("T")->GetTransform();
    const std::vector<glm::quat> rotations = UnitRotations();
    for (const auto& [setter, set] : rotationSetters) {
        int changed = 0;
        for (const glm::quat& rotation : rotations) {
            set(transform, rotation);
            // The comparison is exact. These quaternions have unit length only up to float
            // rounding, so a setter has to accept that small error as it is, or values would drift
            // each time they are read and written back. Counting the misses gives one message per
            // setter instead of up to 2000.
            changed += transform.LocalRotation() != rotation;
        }
        EXPECT_EQ(changed, 0) << setter << " changed unit rotations";
    }
}

TEST(TransformTest, ARotationThatIsNotUnitLengthIsNormalisedOnceAndForAll) {
    const glm::quat unit = Engine::EulerDegreesToQuat({30, -45, 60});
    // The factors 1.00001 and 0.99999 lie just outside what rounding explains, so they must be
    // corrected. At 3e30 the sum of squares exceeds the float maximum of about 3.4e38, so a length
    // computed plainly in float would be infinite.
    const glm::quat cases[] = {glm::quat(2, 0, 0, 0),    glm::quat(1, 1, 1, 1), unit * 1.00001f,
                               unit * 0.99999f,          unit * 1e-5f,          unit * 3e30f,
                               glm::quat(0, 0, 1e-6f, 0)};
    Scene scene;
    Engine::Transform& transform = scene.CreateObject("T")->GetTransform();
    for (const auto& [setter, set] : rotationSetters) {
        for (const glm::quat& rotation : cases) {
            set(transform, rotation);
            const glm::quat stored = transform.LocalRotation();
            // Epsilon is about 1.2e-7, which allows an error of about 3e-7 in the squared length,
            // or half of that in the length itself.
            EXPECT_NEAR(LengthSquared(stored), 1.0, 2.5 * std::numeric_limits<float>::epsilon()) << setter;
            EXPECT_NEAR(Alignment(stored, rotation), 1.0, 1e-6) << setter << ": the same turn";
            set(transform, stored);
            // The result of normalising must itself count as unit length, so a second pass leaves
            // every bit alone.
            EXPECT_EQ(transform.LocalRotation(), stored) << setter << ": normalising again changed it";
        }
    }
}

TEST(TransformTest, ARotationMustBeFiniteAndNotNearZero) {
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A length of 1e-13 is refused here while the test above accepts 1e-6, so the limit has to
    // stay between the two. NaN and infinity are refused even when a single component holds them.
    const glm::quat cases[] = {glm::quat(0, 0, 0, 0), glm::quat(1e-13f, 0, 0, 0), glm::quat(nan, 0, 0, 0),
                               glm::quat(1, 0, infinity, 0)};
    Engine::ScopedThrowingAsserts asserts;
    Scene scene;
    Engine::Transform& transform = scene.CreateObject("T")->GetTransform();
    const glm::quat before = Engine::EulerDegreesToQuat({0, 90, 0});
    // A value other than the identity, so a setter that writes before it checks, or falls back to
    // the identity, would be noticed.
    transform.SetLocalRotation(before);
    for (const auto& [setter, set] : rotationSetters) {
        for (const glm::quat& rotation : cases) {
            EXPECT_THROW(set(transform, rotation), Engine::AssertionError) << setter;
            EXPECT_EQ(transform.LocalRotation(), before) << setter;
        }
    }
}

TEST(TransformTest, LookAtPointsForwardAtTheTarget) {
    Scene scene;
    auto camera = scene.CreateObject("Camera");
    camera->GetTransform().SetPosition({0, 10, -10});
    camera->GetTransform().LookAt({0, 0, 0});
    ExpectNear(camera->GetTransform().Forward(), glm::normalize(glm::vec3(0, -10, 10)), "forward");
    // Many orientations share the same forward direction, differing by a roll about it. This rules
    // out the ones that leave the camera upside down.
    EXPECT_GT(camera->GetTransform().Up().y, 0.0f);
}

TEST(EulerAnglesTest, ConvertToQuaternionsAndBack) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, -45, 60}, {-80, 170, -10}, {10, 0, 179}};
    for (const auto& degrees : cases) {
        const glm::vec3 back = Engine::QuatToEulerDegrees(Engine::EulerDegreesToQuat(degrees));
        // Compared as rotations and not as angles, because different triples can mean the same
        // turn: {180, 0, 180} equals {0, 180, 0}.
        ExpectSameRotation(Engine::EulerDegreesToQuat(back), Engine::EulerDegreesToQuat(degrees),
                           "round trip");
    }
    // Pins the direction of a positive turn. The round trip cannot, as it would also pass if both
    // conversions had the sign reversed.
    ExpectNear(Engine::EulerDegreesToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0}, "+Z turns towards +X");
}

} // namespace
