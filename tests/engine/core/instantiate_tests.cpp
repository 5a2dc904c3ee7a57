/*
 * Checks that instantiating a template or a live object gives an independent copy of the whole
 * tree. The fixture builds a template whose root component holds references singly, in lists, in
 * records and in a shared record, some to the template's own box and some to an object in the
 * scene. The tests instantiate it and check where each reference leads, which values are carried
 * over, and when lifecycle calls begin.
 */
#include "engine/core/assert.hpp"
#include "engine/core/euler_angles.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/template.hpp"
#include "tests/engine/core/core_test_types.hpp"
#include "tests/engine/core/lifecycle_recorder.hpp"

#include <gtest/gtest.h>

namespace {

using Engine::Ref;
using Engine::Scene;
using Engine::SceneObject;
using Engine::Template;
using EngineTests::CoreTestCircle;
using EngineTests::CoreTestEverything;
using EngineTests::CoreTestMarker;

/// A template "Tower" with a child "Box" and references inside and outside the tree.
class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneObject& root = tower.Root();
        root.SetLayer(3);
        // Position, rotation, scale and layer all differ from plain defaults, so a copy that
        // failed to carry them over would show it.
        root.GetTransform().SetLocalValues({1, 2, 3}, Engine::EulerDegreesToQuat({0, 45, 0}), {2, 1, 1});
        box = root.CreateChild("Box");
        box->GetTransform().SetLocalPosition({0, 1, 0});
        boxMarker = box->Add<CoreTestMarker>();
        boxMarker->id = 7;

        outside = scene.CreateObject("Outside");
        auto& everything = root.Add<CoreTestEverything>();
        everything.object = box;
        everything.peer = Ref<CoreTestEverything>(&everything);
        // One entry lies inside the template and one outside, so the copy has to decide entry by
        // entry which references to redirect.
        everything.list = {boxMarker, Ref<Engine::Component>(outside->Add<CoreTestMarker>())};
        everything.pair = {"inner", box};
        everything.pairs = {{"outer", outside}, {"inner", box}};
        auto circle = std::make_shared<CoreTestCircle>();
        circle->size = 4;
        circle->owner = boxMarker;
        everything.shape = circle;
        everything.count = 42;
        // Differs from the constructor's 5, so a copy that reads 5 shows this member was not
        // carried over.
        everything.notStored = 99;
        source = Ref<CoreTestEverything>(&everything);
    }

    // Members are destroyed in reverse order: the references first, then the scene, then the
    // template.
    Template tower{"Tower"};
    Scene scene;
    Ref<SceneObject> box;
    Ref<CoreTestMarker> boxMarker;
    Ref<SceneObject> outside;
    Ref<CoreTestEverything> source;
};

TEST_F(InstantiateTest, ReferencesInsideTheTreePointIntoTheCopyAndOthersStay) {
    auto parent = scene.CreateObject("Parent");
    // Given a component, Instantiate copies the whole object it sits on, children included, and
    // returns the matching component of the copy.
    Ref<CoreTestEverything> copy = scene.Instantiate(*source, parent.Get());
    ASSERT_TRUE(copy);
    const Ref<SceneObject> copiedBox = copy->GetObject().FindChild("Box");
    ASSERT_TRUE(copiedBox);
    const Ref<CoreTestMarker> copiedMarker = copiedBox->Find<CoreTestMarker>();

    EXPECT_EQ(copy->object, copiedBox);
    // A component that refers to itself must refer to its copy afterwards, not back to the
    // template.
    EXPECT_EQ(copy->peer, copy);
    ASSERT_EQ(copy->list.size(), 2u);
    EXPECT_EQ(copy->list[0], copiedMarker);
    EXPECT_EQ(copy->list[1], source->list[1]) << "a reference outside the tree is kept";
    EXPECT_EQ(copy->pair.target, copiedBox);
    EXPECT_EQ(copy->pairs[0].target, outside);
    EXPECT_EQ(copy->pairs[1].target, copiedBox);
    auto* circle = dynamic_cast<CoreTestCircle*>(copy->shape.get());
    ASSERT_NE(circle, nullptr) << "a shared record keeps its dynamic type";
    EXPECT_NE(copy->shape, source->shape) << "and is copied, not shared";
    EXPECT_EQ(circle->size, 4);
    EXPECT_EQ(circle->owner, copiedMarker);
    EXPECT_EQ(copy->count, 42);
    EXPECT_EQ(copy->notStored, 5) << "members that are not stored start from the constructor";
    EXPECT_EQ(copiedMarker->id, 7);
    EXPECT_EQ(source->object, box) << "the template is unchanged";
}

TEST_F(InstantiateTest, TheTemplateRootsLocalValuesBecomeTheCopysLocalValues) {
    auto parent = scene.CreateObject("Parent");
    // The parent is moved, turned and scaled, so keeping the world pose instead would give the
    // copy different local values.
    parent->GetTransform().SetLocalValues({100, 0, 0}, Engine::EulerDegreesToQuat({0, 90, 0}), {3, 3, 3});
    Ref<SceneObject> copy = scene.Instantiate(tower, parent.Get());
    const auto& from = tower.Root().GetTransform();
    const auto& to = copy->GetTransform();
    EXPECT_EQ(copy->Parent(), parent.Get());
    EXPECT_EQ(to.LocalPosition(), from.LocalPosition());
    EXPECT_EQ(to.LocalRotation(), from.LocalRotation());
    EXPECT_EQ(to.LocalScale(), from.LocalScale());
    EXPECT_EQ(copy->Layer(), 3);
    EXPECT_EQ(copy->Name(), "Tower");
}

TEST_F(InstantiateTest, AWorldPoseCanBeGivenInstead) {
    auto parent = scene.CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({0, 10, 0});
    Ref<SceneObject> copy =
        scene.Instantiate(tower.Root(), parent.Get(), {1, 1, 1}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(copy->GetTransform().Position().y, 1.0f, 1e-5f);
    // The pose is given in world space: a height of 1 under a parent at height 10 leaves a local
    // height of 1 - 10 = -9.
    EXPECT_NEAR(copy->GetTransform().LocalPosition().y, -9.0f, 1e-5f);
}

TEST_F(InstantiateTest, TemplatesAreInertAndCopiesRunTheirLifecycle) {
    std::vector<std::string> journal;
    // The recorder reads this pointer in its default constructor, so it must be set before the
    // recorder is added and before the copy is made.
    EngineTests::LifecycleRecorder::defaultJournal = &journal;
    box->Add<EngineTests::LifecycleRecorder>();
    EXPECT_TRUE(journal.empty()) << "nothing runs inside a template";
    auto copy = scene.Instantiate(tower);
    EXPECT_EQ(journal, (std::vector<std::string>{"Box.create", "Box.enable"}));
    scene.Tick(0.01f);
    // The two entries from instantiating are joined by three from the first tick: start, update
    // and late.
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_EQ(tower.Root().GetScene(), nullptr);
    EXPECT_EQ(copy->GetScene(), &scene);
    // The pointer is static and would otherwise keep the address of a local journal beyond this
    // test.
    EngineTests::LifecycleRecorder::defaultJournal = nullptr;
    scene.Destroy(copy); // its recorder writes to `journal`, which goes before the fixture's scene
}

TEST_F(InstantiateTest, ACopyOfALiveObjectRemapsIntoItself) {
    Ref<SceneObject> first = scene.Instantiate(tower);
    // The source is now a live object in the same scene, whose references already lead to its own
    // box. They must be redirected once more, to the box of the second copy.
    Ref<SceneObject> second = scene.Instantiate(*first);
    auto everything = second->Find<CoreTestEverything>();
    EXPECT_EQ(everything->object, second->FindChild("Box"));
    EXPECT_NE(everything->object, first->FindChild("Box"));
}

TEST_F(InstantiateTest, DisabledComponentsStayDisabledInTheCopy) {
    // This switches off the component, not its object, so the box and its marker can still be
    // found in the copy.
    boxMarker->SetEnabled(false);
    auto copy = scene.Instantiate(tower);
    EXPECT_FALSE(copy->FindChild("Box")->Find<CoreTestMarker>()->Enabled());
}

TEST(InstantiateUndescribed, AComponentWithoutADescriptionCannotBeCopied) {
    class Undescribed : public Engine::Component {};
    Engine::ScopedThrowingAsserts throwing;
    Template t("T");
    // Adding the component to a template is accepted; the assertion comes when the template is
    // instantiated.
    t.Root().Add<Undescribed>();
    Scene scene;
    EXPECT_THROW(scene.Instantiate(t), Engine::AssertionError);
}

} // namespace
