/*
 * Follows a split group through its life: enabling freezes and links the elements, explosions or
 * hard impacts split it, and splitting or removal hands the elements over to the group's former
 * parent. AddGroup authors a group in a template, Enter copies the template into the scene and
 * registers its stage objects, and GroupNamed finds the live group in that copy. Fields have to be
 * set before Enter, because the group initialises itself when the copy is enabled. The tests keep
 * Ref handles, which turn false once their target is destroyed, so a false handle is how they see
 * that a group has split.
 */
#include "engine/core/template.hpp"
#include "engine/physics/collision.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage_test_scene.hpp"
#include "tests/named_case.hpp"

#include <algorithm>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

/// Where the parts of a group template are.
struct GroupParts {
    // These pointers lead into the template and stay valid as long as it does. After Enter they
    // still refer to the template, so a change made through them no longer reaches the copy, which
    // is looked up with GroupNamed.
    StageObjectSplitGroup* group = nullptr;
    std::vector<StageObject*> elements;
};

class StageObjectSplitGroupTest : public StageTestScene {
protected:
    /// Adds below `parent` (of a template) a group of `count` boxes side by side: the group's body is
    /// on its own object, its hull collider on a child "Hull", each element "E<i>" has a body and a
    /// collider on its child "Shape". Fields are filled as the authoring tool would.
    static GroupParts AddGroup(Engine::SceneObject& parent, const std::string& name, int count,
                               float splitForce, int clickTimes,
                               const glm::vec3& position = {0.0f, 0.0f, 0.0f}) {
        GroupParts parts;
        auto object = parent.CreateChild(name);
        object->GetTransform().SetLocalPosition(position);
        auto& body = object->Add<Engine::RigidBody>();
        // Without gravity a body keeps the velocity a test gives it. The test that needs a fall
        // switches gravity back on.
        body.SetGravity(false);
        auto& group = object->Add<StageObjectSplitGroup>();
        group.rigid = Engine::Ref<Engine::RigidBody>(body);
        group.splitForce = splitForce;
        group.clickTimes = clickTimes;
        auto hull = object->CreateChild("Hull");
        auto& hullCollider = hull->Add<Engine::BoxShape>();
        // The hull is as wide as the row of boxes. The lower limit of 1 keeps a group without
        // elements from getting a collider of zero width.
        hullCollider.SetSize({static_cast<float>(std::max(count, 1)), 1.0f, 1.0f});
        group.colls.emplace_back(hullCollider);
        for (int i = 0; i < count; ++i) {
            auto element = object->CreateChild(name + "E" + std::to_string(i));
            // Centres the row on the group at unit spacing: three boxes stand at x = -1, 0 and 1,
            // two at -0.5 and 0.5.
            element->GetTransform().SetLocalPosition({i - (count - 1) * 0.5f, 0.0f, 0.0f});
            auto& elementBody = element->Add<Engine::RigidBody>();
            elementBody.SetGravity(false);
            auto& so = element->Add<StageObject>();
            so.rigid = Engine::Ref<Engine::RigidBody>(elementBody);
            auto& shape = element->CreateChild("Shape")->Add<Engine::BoxShape>();
            so.colls.emplace_back(shape);
            // The list keeps the order of creation, and tests that use elements[0] and elements[1]
            // depend on it.
            group.elements.emplace_back(so);
            parts.elements.push_back(&so);
        }
        parts.group = &group;
        return parts;
    }

    /// Copies `stage` under a new root "StageRoot" and registers every stage object of the copy.
    Engine::Ref<Engine::SceneObject> Enter(const Engine::Template& stage) {
        // Kept in the fixture so that a test can destroy the whole stage later. The height of 2 is
        // added to the positions given in the template.
        stageRoot = MakeObject("StageRoot", {0.0f, 2.0f, 0.0f});
        auto copy = scene.Instantiate(stage, &*stageRoot);
        controller->AddTargetsBelow(*copy);
        return copy;
    }

    static Engine::Ref<StageObjectSplitGroup> GroupNamed(const Engine::SceneObject& root,
                                                         const std::string& name) {
        for (const auto& group : root.FindAllBelow<StageObjectSplitGroup>(true)) {
            if (group->Name() == name) {
                return group;
            }
        }
        // An empty handle when no group below root has that name. With several of one name, the
        // first one found is returned.
        return {};
    }

    Engine::Ref<Engine::SceneObject> stageRoot;
};

TEST_F(StageObjectSplitGroupTest, EnablingAGroupFreezesAndLinksItsElements) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 3, 5.0f, 2);

    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");

    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isInit);
    EXPECT_EQ(group->counter, 0);
    ASSERT_EQ(group->elements.size(), 3u);
    for (const auto& element : group->elements) {
        ASSERT_TRUE(element);
        EXPECT_EQ(element->group, group);
        EXPECT_TRUE(element->rigid->Kinematic());
        for (const auto& collider : element->colls) {
            EXPECT_FALSE(collider->Enabled());
        }
        EXPECT_TRUE(element->GetObject().IsSelfOrDescendantOf(group->GetObject()))
            << "copied refs point into the copy";
    }
}

// The explosion that goes past clickTimes splits the group. With 2, the first two leave the
// counter at 1 and 2 and the third splits; a negative value acts like 0, so the first one splits.
struct CountCase : BwTesting::NamedCase {
    int clickTimes;
    int explosionsToSplit;
};

// Test lists show a case by its name.
class StageObjectSplitGroupCounting : public StageObjectSplitGroupTest,
                                      public ::testing::WithParamInterface<CountCase> {};

TEST_P(StageObjectSplitGroupCounting, ASlowFreeGroupSplitsOnTheExplosionAfterItsAllowance) {
    const CountCase& c = GetParam();
    Engine::Template stage("Stage");
    // The group is at rest, far below its splitForce of 5, so the count alone decides.
    AddGroup(stage.Root(), "Group", 2, 5.0f, c.clickTimes);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");

    // Runs one time fewer than explosionsToSplit, and not at all when the first explosion already
    // splits the group.
    for (int i = 1; i < c.explosionsToSplit; ++i) {
        group->ReceiveExplosion();
        ASSERT_TRUE(group) << "explosion " << i << " only counts";
        EXPECT_EQ(group->counter, i);
    }
    group->ReceiveExplosion();

    EXPECT_FALSE(group);
}

INSTANTIATE_TEST_SUITE_P(Cases, StageObjectSplitGroupCounting,
                         ::testing::Values(CountCase{"WithoutAllowanceTheFirstSplits", 0, 1},
                                           CountCase{"OneAllowedTheSecondSplits", 1, 2},
                                           CountCase{"TwoAllowedTheThirdSplits", 2, 3},
                                           CountCase{"ANegativeAllowanceSplitsOnTheFirst", -1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageObjectSplitGroupTest, AHeldGroupIgnoresTheCountAndSplitsOnlyWhenFastOrWithoutAllowance) {
    Engine::Template stage("Stage");
    GroupParts outer = AddGroup(stage.Root(), "Outer", 1, 5.0f, 10);
    GroupParts patient = AddGroup(outer.group->GetObject(), "Patient", 1, 5.0f, 2, {0.0f, 1.0f, 0.0f});
    GroupParts eager = AddGroup(outer.group->GetObject(), "Eager", 1, 5.0f, 0, {0.0f, 2.0f, 0.0f});
    // AddGroup lists just the boxes it makes itself, so an inner group has to be appended by hand
    // to be held. Being a child object is not enough.
    outer.group->elements.emplace_back(*patient.group);
    outer.group->elements.emplace_back(*eager.group);
    auto copy = Enter(stage);
    auto held = GroupNamed(*copy, "Patient");
    auto heldWithoutAllowance = GroupNamed(*copy, "Eager");
    ASSERT_TRUE(held->group);

    // Five explosions exceed the allowance of 2, which would split a free group on the third. A
    // held group does not even count them, so its counter stays 0.
    for (int i = 0; i < 5; ++i) {
        held->ReceiveExplosion();
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(held->counter, 0);

    heldWithoutAllowance->ReceiveExplosion();
    EXPECT_FALSE(heldWithoutAllowance);

    // Holding made the body kinematic, so it is freed before it gets a velocity. The speed of 6 is
    // above the splitForce of 5, and that path works regardless of the link to the holder.
    held->rigid->SetKinematic(false);
    held->rigid->SetVelocity({0.0f, 6.0f, 0.0f});
    held->ReceiveExplosion();
    EXPECT_FALSE(held) << "a held group still splits when its own body is fast enough";
}

TEST_F(StageObjectSplitGroupTest, AGroupThatSplitsWhileHeldLeavesItsHolderSoTheHolderCanEmptyLater) {
    Engine::Template stage("Stage");
    GroupParts outer = AddGroup(stage.Root(), "Outer", 1, 50.0f, 1);
    AddGroup(outer.group->GetObject(), "Inner", 1, 50.0f, 0, {0.0f, 2.0f, 0.0f});
    // Gathers stage objects at any depth: Outer's own box, the inner group and the inner group's
    // box. That last box is now listed by both groups, which is the situation this test is about.
    outer.group->AutoInit();
    ASSERT_EQ(outer.group->elements.size(), 3u) << "the inner group and its element, as authored";
    auto copy = Enter(stage);
    auto outerGroup = GroupNamed(*copy, "Outer");
    auto innerGroup = GroupNamed(*copy, "Inner");
    std::vector<Engine::Ref<StageObject>> parts;
    for (const auto& element : outerGroup->elements) {
        // The list holds handles to the base type, so the inner group's handle is converted before
        // the comparison.
        if (element != Engine::Ref<StageObject>(innerGroup)) {
            parts.push_back(element);
        }
    }
    // Wide enough to reach both groups from the origin; the inner one stands at y = 2 + 2 = 4.
    controller->blastRange = 100.0f;

    controller->ExplosionAtPoint({0.0f, 0.0f, 0.0f});
    ASSERT_FALSE(innerGroup) << "clickTimes 0: the held inner group splits on the first explosion";
    ASSERT_TRUE(outerGroup);
    // The inner group's box stays in the outer list although its other group is gone. An inner
    // group that stayed listed would keep the holder from ever becoming empty.
    EXPECT_EQ(outerGroup->elements, parts) << "the emptied inner group left its holder";

    // Outer allows one explosion, and the previous one used it up, so this one splits it.
    controller->ExplosionAtPoint({0.0f, 0.0f, 0.0f});

    EXPECT_FALSE(outerGroup);
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(outerGroup)));
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(innerGroup)));
    for (const auto& part : parts) {
        ASSERT_TRUE(part) << "released elements survive both groups";
        EXPECT_TRUE(controller->IsRegistered(part));
        EXPECT_TRUE(part->group.IsEmpty());
        EXPECT_FALSE(part->rigid->Kinematic());
        // Both parts end directly below the stage copy, including the box that began two groups
        // deep.
        EXPECT_EQ(part->GetObject().Parent(), &*copy);
        for (const auto& collider : part->colls) {
            EXPECT_TRUE(collider->Enabled());
        }
    }
}

TEST_F(StageObjectSplitGroupTest, AnExplosionThatFindsTheGroupFastSplitsIt) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 5.0f, 10);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    // The speed is the length of the vector: the square root of 9 + 16 is exactly 5, equal to
    // splitForce. The allowance of 10 keeps the two explosions here from splitting the group by
    // count.
    group->rigid->SetVelocity({3.0f, 4.0f, 0.0f});
    group->ReceiveExplosion();
    EXPECT_TRUE(group) << "a speed of exactly splitForce is not enough";

    // The square root of 9 + 16.81 is about 5.08, just above the limit.
    group->rigid->SetVelocity({3.0f, 4.1f, 0.0f});
    group->ReceiveExplosion();

    EXPECT_FALSE(group);
}

// Two speeds are tested against splitForce, and either one above it is enough. The contact may
// already have stopped the body when the event arrives, so the current speed alone would miss a
// hard landing.
struct CollisionCase : BwTesting::NamedCase {
    float arrivalSpeed; // before the step that made the contact
    // Set on the body itself; it stands for a group at rest that something else has knocked.
    float speedNow;
    bool splits;
};

// Test lists show a case by its name.
class StageObjectSplitGroupCollisions : public StageObjectSplitGroupTest,
                                        public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(StageObjectSplitGroupCollisions, ACollisionSplitsTheGroupOnlyAboveSplitForce) {
    const CollisionCase& c = GetParam();
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 5.0f, 10);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    auto ground = MakeGround();
    group->rigid->SetVelocity({0.0f, c.speedNow, 0.0f});

    Engine::Collision collision;
    collision.collider = ground->Find<Engine::Collider>();
    collision.velocity = {0.0f, -c.arrivalSpeed, 0.0f};
    // The event is delivered by hand and no frame is simulated, so the speeds reach the group
    // exactly as given. The cases at 5.0 and 5.01 depend on that.
    Engine::ComponentEvents::CollisionBegin(*group, collision);

    // Negation turns the handle into a bool that is true when the group is gone.
    EXPECT_EQ(!group, c.splits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageObjectSplitGroupCollisions,
    ::testing::Values(CollisionCase{"ArrivingBelowSplitForceHolds", 4.0f, 0.0f, false},
                      CollisionCase{"ArrivingAtExactlySplitForceHolds", 5.0f, 0.0f, false},
                      CollisionCase{"ArrivingJustAboveSplitForceSplits", 5.01f, 0.0f, true},
                      CollisionCase{"ArrivingFarAboveSplitForceSplits", 12.0f, 0.0f, true},
                      CollisionCase{"KnockedAboveSplitForceSplits", 0.0f, 6.0f, true},
                      CollisionCase{"KnockedToExactlySplitForceHolds", 0.0f, 5.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageObjectSplitGroupTest, AGroupDroppedHardOnTheGroundSplitsAndAGentleOneStaysWhole) {
    Engine::Template stage("Stage");
    // Both groups fall from the same height, 4 above a stage root at 2. The limits of 3 and 30 lie
    // far apart, so the result does not hang on the exact landing speed, and the allowance of 10
    // plays no part because nothing explodes.
    GroupParts hard = AddGroup(stage.Root(), "Hard", 2, 3.0f, 10, {-5.0f, 4.0f, 0.0f});
    GroupParts gentle = AddGroup(stage.Root(), "Gentle", 2, 30.0f, 10, {5.0f, 4.0f, 0.0f});
    // Changed in the template before Enter, so that the copies start with gravity on.
    hard.group->rigid->SetGravity(true);
    gentle.group->rigid->SetGravity(true);
    MakeGround();
    auto copy = Enter(stage);
    auto hardGroup = GroupNamed(*copy, "Hard");
    auto gentleGroup = GroupNamed(*copy, "Gentle");

    Frames(120);

    EXPECT_FALSE(hardGroup);
    EXPECT_TRUE(gentleGroup);
    EXPECT_EQ(gentleGroup->elements.size(), 2u);
}

TEST_F(StageObjectSplitGroupTest, SplitElementsKeepTheGroupsVelocityAndWorldPoseUnderItsFormerParent) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 3, 50.0f, 0, {1.0f, 1.0f, 0.0f});
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    // With the group turned, an element's offset differs between the group's space and the
    // parent's. Keeping local values on release would move the outer boxes, and the distance check
    // below would notice.
    group->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(40.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 velocity(2.0f, 1.5f, -1.0f);
    // The speed is about 2.7, far below the splitForce of 50, so the group splits through its
    // allowance of 0 and the velocity is there purely to be handed on.
    group->rigid->SetVelocity(velocity);
    Engine::SceneObject* formerParent = group->GetObject().Parent();
    // Parent, element list and positions are copied beforehand, because the group is destroyed by
    // the split and cannot be asked afterwards.
    const std::vector<Engine::Ref<StageObject>> elements = group->elements;
    std::vector<glm::vec3> positions;
    for (const auto& element : elements) {
        positions.push_back(element->GetTransform().Position());
    }

    group->ReceiveExplosion();

    EXPECT_FALSE(group);
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(group)));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const auto& element = elements[i];
        ASSERT_TRUE(element) << "released elements survive the group";
        EXPECT_EQ(element->GetObject().Parent(), formerParent);
        EXPECT_NEAR(glm::distance(element->GetTransform().Position(), positions[i]), 0.0f, 1e-5f);
        EXPECT_FALSE(element->rigid->Kinematic());
        // The elements were kinematic while held, so their velocity has to be set from the group's
        // body when they are released.
        EXPECT_NEAR(glm::distance(element->rigid->Velocity(), velocity), 0.0f, 1e-5f);
        EXPECT_TRUE(element->group.IsEmpty());
        for (const auto& collider : element->colls) {
            EXPECT_TRUE(collider->Enabled());
        }
        EXPECT_TRUE(controller->IsRegistered(element));
    }
}

TEST_F(StageObjectSplitGroupTest, RemoveOnAWholeGroupReleasesEverythingAndReturnsFalse) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 50.0f, 5);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    const std::vector<Engine::Ref<StageObject>> elements = group->elements;

    // The result does not tell whether the group still exists. It is false here, where the group
    // is destroyed, but true below for a group that had lost an element and is destroyed as well,
    // and true for an empty group that stays.
    EXPECT_FALSE(group->Remove());

    EXPECT_FALSE(group);
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(group)));
    for (const auto& element : elements) {
        EXPECT_TRUE(element);
        EXPECT_TRUE(controller->IsRegistered(element));
    }
}

TEST_F(StageObjectSplitGroupTest, RemovingTheLastElementRemovesAndDestroysTheGroup) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 50.0f, 5);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    const Engine::Ref<StageObject> first = group->elements[0];
    const Engine::Ref<StageObject> last = group->elements[1];

    EXPECT_TRUE(first->Remove());
    EXPECT_TRUE(group);
    // The list closes up: the second element moves to index 0 and the group lives on with one.
    // Taking out that last one is what ends the group.
    EXPECT_EQ(group->elements, std::vector<Engine::Ref<StageObject>>{last});
    EXPECT_TRUE(last->Remove());

    EXPECT_FALSE(group);
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(group)));
    EXPECT_FALSE(last) << "an element that left without being released goes with the group";
    EXPECT_FALSE(controller->IsRegistered(last));
}

TEST_F(StageObjectSplitGroupTest, RemoveAlsoUnregistersElementsThatWereDestroyedWhileHeld) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 50.0f, 5);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    const Engine::Ref<StageObject> survivor = group->elements[0];
    const Engine::Ref<StageObject> destroyed = group->elements[1];
    // Destroys the object directly instead of calling Remove, so the controller still has to be
    // rid of its entry when the group is removed. The released survivor, in contrast, stays
    // registered.
    scene.Destroy(destroyed->GetObject());
    Frames(1);

    EXPECT_TRUE(group->Remove());

    EXPECT_FALSE(group);
    EXPECT_FALSE(controller->IsRegistered(destroyed));
    EXPECT_TRUE(survivor);
    EXPECT_TRUE(controller->IsRegistered(survivor));
}

TEST_F(StageObjectSplitGroupTest, RemoveElementOfAStrangerClearsItsLinkAndKeepsTheElements) {
    Engine::Template stage("Stage");
    AddGroup(stage.Root(), "Group", 2, 50.0f, 5);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    auto stranger = MakeBox<StageObject>("Stranger", {0.0f, 5.0f, 0.0f});
    // A one-sided link: the stranger names the group, but the group does not list it.
    // RemoveElement has to clear the link without disturbing the list or taking the group for an
    // emptied one.
    stranger->group = group;
    const std::vector<Engine::Ref<StageObject>> elements = group->elements;

    group->RemoveElement(stranger);

    EXPECT_TRUE(stranger->group.IsEmpty());
    EXPECT_EQ(group->elements, elements);
    EXPECT_TRUE(group);
}

TEST_F(StageObjectSplitGroupTest, AGroupWithoutElementsStaysUntilItIsRemoved) {
    Engine::Template stage("Stage");
    // Allowance 0 and a low splitForce make this group as easy to split as possible, yet having no
    // elements does not by itself end it.
    AddGroup(stage.Root(), "Group", 0, 1.0f, 0);
    auto copy = Enter(stage);
    auto group = GroupNamed(*copy, "Group");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->isInit);

    Frames(5);
    EXPECT_TRUE(group);
    // Unregisters the group but leaves the object alive. Destruction belongs to the release of
    // elements or the loss of the last one, and neither happens here.
    EXPECT_TRUE(group->Remove());
    EXPECT_TRUE(group) << "Remove does not destroy a group that had nothing to release";
    EXPECT_FALSE(controller->IsRegistered(Engine::Ref<StageObject>(group)));
}

TEST_F(StageObjectSplitGroupTest, AboutOneInFiveReleasedInnerGroupsSplitsAtOnce) {
    // Ten inner groups over 60 trials give 600 samples. At a chance of 0.2 the standard deviation
    // of the share is about 0.016, so the bounds 0.12 and 0.28 lie nearly five deviations away and
    // a chance failure is very unlikely.
    constexpr int inner = 10;
    constexpr int trials = 60;
    int splitAtOnce = 0;
    for (int trial = 0; trial < trials; ++trial) {
        Engine::Template stage("Stage");
        // Without boxes of its own, the outer group releases nothing but the inner groups, and
        // with allowance 0 a single explosion splits it.
        GroupParts outer = AddGroup(stage.Root(), "Outer", 0, 50.0f, 0);
        for (int i = 0; i < inner; ++i) {
            GroupParts nested = AddGroup(outer.group->GetObject(), "Inner" + std::to_string(i), 1, 50.0f, 5,
                                         {2.0f * i, 0.0f, 0.0f});
            outer.group->elements.emplace_back(*nested.group);
        }
        auto copy = Enter(stage);
        auto outerGroup = GroupNamed(*copy, "Outer");
        std::vector<Engine::Ref<StageObjectSplitGroup>> nestedGroups;
        for (int i = 0; i < inner; ++i) {
            // The handles are collected before the explosion, because a group that has split can
            // no longer be found by name.
            nestedGroups.push_back(GroupNamed(*copy, "Inner" + std::to_string(i)));
        }

        // Sent to the outer group alone. The inner ones receive no explosion, are at rest and
        // allow five, so one that splits here does so because of its release.
        outerGroup->ReceiveExplosion();

        ASSERT_FALSE(outerGroup);
        for (const auto& nested : nestedGroups) {
            if (!nested) {
                ++splitAtOnce;
            } else {
                EXPECT_EQ(nested->elements.size(), 1u) << "an inner group that did not split stays whole";
                EXPECT_FALSE(nested->rigid->Kinematic());
            }
        }
        // Scene and controller are shared by the trials, so the stage is cleared away before the
        // next one. The released elements lie below this root too and go with it.
        scene.Destroy(*stageRoot);
        Frames(1);
    }
    const double share = static_cast<double>(splitAtOnce) / (inner * trials);
    EXPECT_GT(share, 0.12);
    EXPECT_LT(share, 0.28);
}

TEST_F(StageObjectSplitGroupTest, AutoInitCollectsEveryActiveStageObjectBelowTheGroupNestedOnesIncluded) {
    auto groupObject = MakeObject("Group", {0.0f, 3.0f, 0.0f});
    auto& body = groupObject->Add<Engine::RigidBody>();
    auto& group = groupObject->Add<StageObjectSplitGroup>();
    // A second stage object on the group's own object. It has to be collected, while the group
    // must not list itself.
    auto& sideCar = groupObject->Add<StageObject>();
    auto hull = MakeObject("Hull", {0.0f, 0.0f, 0.0f}, &*groupObject);
    auto& hullCollider = hull->Add<Engine::BoxShape>();
    auto first = MakeObject("First", {0.0f, 0.0f, 0.0f}, &*groupObject);
    auto& firstSo = first->Add<StageObject>();
    auto innerObject = MakeObject("Inner", {0.0f, 0.0f, 0.0f}, &*groupObject);
    auto& innerGroup = innerObject->Add<StageObjectSplitGroup>();
    // Lies below the inner group, yet the outer group is expected to list it as well, next to the
    // inner group itself.
    auto& deepSo = MakeObject("Deep", {0.0f, 0.0f, 0.0f}, &*innerObject)->Add<StageObject>();
    auto hidden = MakeObject("Hidden", {0.0f, 0.0f, 0.0f}, &*groupObject);
    hidden->Add<StageObject>();
    // Disabling the object has to keep its stage object out of the list.
    hidden->SetEnabled(false);

    group.AutoInit();

    EXPECT_EQ(group.rigid, Engine::Ref<Engine::RigidBody>(body));
    EXPECT_EQ(group.colls,
              std::vector<Engine::Ref<Engine::Collider>>{Engine::Ref<Engine::Collider>(hullCollider)});
    // Pins the order too: the group's own object first, then its children in order, with Deep
    // directly after the Inner object that contains it.
    EXPECT_EQ(group.elements, (std::vector<Engine::Ref<StageObject>>{
                                  Engine::Ref<StageObject>(sideCar), Engine::Ref<StageObject>(firstSo),
                                  Engine::Ref<StageObject>(innerGroup), Engine::Ref<StageObject>(deepSo)}));
}

} // namespace
