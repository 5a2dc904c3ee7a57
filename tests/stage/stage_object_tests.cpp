/*
 * Checks the behaviour stage objects share: what a fresh one holds, how `Remove` leaves play, how
 * the passive kinds ignore explosions, and how `AutoInit` collects physics parts. The fixture
 * scene builds boxes unregistered, so a test calls `AddTarget` itself when registration matters.
 * `Remove` reaches the controller double, whose registry and `removeCalls` log then show the
 * effect. No test here runs a frame, so each result follows directly from the calls made.
 */
#include "engine/physics/sphere_shape.hpp"
#include "stage/stage_object.hpp"
#include "stage/stage_object_people.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_object_treasure.hpp"
#include "stage_test_scene.hpp"

#include <gtest/gtest.h>
#include <vector>

namespace {

class StageObjectTest : public StageTestScene {};

TEST_F(StageObjectTest, ANewStageObjectMustGoAndHasNoTypeOrGroup) {
    const StageObject so;
    EXPECT_EQ(so.stageObjectPurpose, StageObject::StageObjectPurposeEnum::Discard);
    EXPECT_EQ(static_cast<int>(so.stageObjectType), 0);
    EXPECT_TRUE(so.group.IsEmpty());
    EXPECT_TRUE(so.colls.empty());
}

TEST_F(StageObjectTest, RemoveOnARegisteredObjectUnregistersItAndReturnsTrue) {
    auto box = MakeBox<StageObject>("Box", {0.0f, 1.0f, 0.0f});
    controller->AddTarget(box);

    EXPECT_TRUE(box->Remove());

    EXPECT_FALSE(controller->IsRegistered(box));
    // The second registry is keyed by body, so it is checked apart from the target list; an entry
    // left there would still let a trigger on this body find the box.
    EXPECT_EQ(controller->rigidQueryStageObject().count(box->rigid), 0u);
    EXPECT_TRUE(box) << "Remove neither destroys nor hides the object";
    EXPECT_TRUE(box->GetObject().IsEnabledSelf());
}

TEST_F(StageObjectTest, RemoveOnAnUnregisteredObjectReturnsFalseButStillReachesTheController) {
    auto box = MakeBox<StageObject>("Box", {0.0f, 1.0f, 0.0f});

    EXPECT_FALSE(box->Remove());

    // The double logs a call before returning its result, so the log tells "asked and not found"
    // apart from "never asked".
    EXPECT_EQ(controller->removeCalls, (std::vector<Engine::Ref<StageObject>>{box}));
}

TEST_F(StageObjectTest, RemoveReturnsFalseWithoutAController) {
    auto box = MakeBox<StageObject>("Box", {0.0f, 1.0f, 0.0f});
    controller->AddTarget(box);
    // The box was registered beforehand, so the false below comes from the missing controller and
    // not from a missing registration.
    scene.Destroy(*controller);

    EXPECT_FALSE(box->Remove());
}

TEST_F(StageObjectTest, RemoveOnADestroyedObjectIsHarmlessAndUnregistersItByIdentity) {
    auto box = MakeBox<StageObject>("Box", {0.0f, 1.0f, 0.0f});
    controller->AddTarget(box);
    // Taken while the box is live, because the reference tests false after `Destroy`. The pointer
    // is then used with no frame run in between.
    StageObject* stillInMemory = box.Get();
    scene.Destroy(box->GetObject());
    ASSERT_FALSE(box);

    EXPECT_TRUE(stillInMemory->Remove());

    EXPECT_FALSE(controller->IsRegistered(box));
    EXPECT_TRUE(controller->rigidQueryStageObject().empty());
}

TEST_F(StageObjectTest, RemoveSkipsAGroupThatNoLongerExists) {
    auto groupObject = MakeObject("Group", {0.0f, 3.0f, 0.0f});
    auto& group = groupObject->Add<StageObjectSplitGroup>();
    auto box = MakeBox<StageObject>("Box", {0.0f, 1.0f, 0.0f});
    box->group = Engine::Ref<StageObjectSplitGroup>(group);
    controller->AddTarget(box);
    // The box still holds its reference to the group here. The single entry in `removeCalls` shows
    // that only the box was handed to the controller.
    scene.Destroy(*groupObject);

    EXPECT_TRUE(box->Remove());
    EXPECT_EQ(controller->removeCalls, (std::vector<Engine::Ref<StageObject>>{box}));
}

template <class T>
class PassiveStageObjectTest : public StageTestScene {};

using PassiveKinds = ::testing::Types<StageObject, StageObject_People, StageObject_Treasure>;
TYPED_TEST_SUITE(PassiveStageObjectTest, PassiveKinds);

TYPED_TEST(PassiveStageObjectTest, ReceiveExplosionChangesNothing) {
    // The fixture depends on the type parameter, so inherited members need `this->`, and the
    // member template call needs the `template` keyword to parse.
    auto so = this->template MakeBox<TypeParam>("Thing", {0.0f, 0.05f, 0.0f});
    this->controller->AddTarget(so);
    // Exact comparison works because no frame runs between these copies and the checks, so gravity
    // has no chance to move the body.
    const glm::vec3 position = so->GetTransform().Position();
    const glm::vec3 velocity = so->rigid->Velocity();

    so->ReceiveExplosion();

    EXPECT_EQ(so->GetTransform().Position(), position);
    EXPECT_EQ(so->rigid->Velocity(), velocity);
    EXPECT_TRUE(this->controller->IsRegistered(so));
    EXPECT_TRUE(this->controller->removeCalls.empty());
    EXPECT_TRUE(this->controller->explosions.empty());
    EXPECT_EQ(this->controller->mainExecutor().Count(), 0u);
}

TEST_F(StageObjectTest, AutoInitTakesTheOwnBodyAndTheCollidersOfDirectChildrenOnly) {
    auto object = MakeObject("Crate", {0.0f, 0.0f, 0.0f});
    auto& body = object->Add<Engine::RigidBody>();
    object->Add<Engine::BoxShape>();
    auto& so = object->Add<StageObject>();
    auto first = MakeObject("First", {0.0f, 0.0f, 0.0f}, &*object);
    auto& firstCollider = first->Add<Engine::BoxShape>();
    auto bare = MakeObject("Bare", {0.0f, 0.0f, 0.0f}, &*object);
    MakeObject("Deep", {0.0f, 0.0f, 0.0f}, &*bare)->Add<Engine::SphereShape>();
    auto third = MakeObject("Third", {0.0f, 0.0f, 0.0f}, &*object);
    auto& thirdCollider = third->Add<Engine::SphereShape>();

    so.AutoInit();

    EXPECT_EQ(so.rigid, Engine::Ref<Engine::RigidBody>(body));
    // Two colliders must be missing: the crate's own box, and the sphere on "Deep", a grandchild
    // through "Bare". The rest keep child order, First before Third.
    EXPECT_EQ(so.colls,
              (std::vector<Engine::Ref<Engine::Collider>>{Engine::Ref<Engine::Collider>(firstCollider),
                                                          Engine::Ref<Engine::Collider>(thirdCollider)}));
}

TEST_F(StageObjectTest, AutoInitWithoutBodyOrChildrenLeavesBothEmpty) {
    auto object = MakeObject("Loose", {0.0f, 0.0f, 0.0f});
    auto& so = object->Add<StageObject>();
    // An empty entry is planted so that the final check proves `AutoInit` replaces the old list;
    // appending to it would leave one element.
    so.colls.emplace_back();

    so.AutoInit();

    EXPECT_TRUE(so.rigid.IsEmpty());
    EXPECT_TRUE(so.colls.empty());
}

} // namespace
