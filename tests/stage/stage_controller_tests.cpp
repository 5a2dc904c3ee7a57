/*
 * Checks what a StageController logs on entering and leaving, how it copies a stage template into
 * the scene, and how it validates the stage for mesh colliders. The log tests open a LogCapture
 * after their setup, run the calls and compare the captured text with the expected lines. The
 * number in the enter line comes from the scene's object controller, which the fixture supplies
 * and one test destroys.
 */
#include "engine/core/log.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/mesh_shape.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object.hpp"
#include "stage_test_scene.hpp"
#include "tests/named_case.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

class StageControllerTest : public StageTestScene {};

// The cases below are initialised by position: the case name from the base comes first, then these
// fields in order, so reordering them shifts the values of the cases.
struct LogLineCase : BwTesting::NamedCase {
    std::string stageName;
    int registered;
    std::string enterLine;
    std::string exitLine;
};

// Test lists show a case by its name.
class StageControllerLogLines : public StageControllerTest,
                                public ::testing::WithParamInterface<LogLineCase> {};

TEST_P(StageControllerLogLines, EnterAndExitLinesNameTheStageAndCountTheRegisteredObjects) {
    const LogLineCase& c = GetParam();
    auto root = MakeObject("Stage01", {0.0f, 0.0f, 0.0f});
    auto& stage = root->Add<StageController>();
    stage.stageName = c.stageName;
    for (int i = 0; i < c.registered; ++i) {
        // Spaces the boxes two units apart so that they do not share a position: of twelve boxes
        // the last, i = 11, sits at x = 22.
        controller->AddTarget(
            MakeBox<StageObject>("Box" + std::to_string(i), {2.0f * i, 1.0f, 0.0f}, &*root));
    }

    // Capturing starts after the boxes are registered, so that setup output cannot enter the exact
    // comparison below.
    Engine::LogCapture log;
    stage.OnStageEnter();
    stage.OnStageExit();

    // Compares the whole captured list, so an extra line or a swapped order fails as well as a
    // wrong text.
    EXPECT_EQ(log.Lines(), (std::vector<Engine::LogLine>{{Engine::LogLevel::Info, c.enterLine},
                                                         {Engine::LogLevel::Info, c.exitLine}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageControllerLogLines,
    ::testing::Values(LogLineCase{"WithoutAStageNameTheObjectsNameStandsIn", "", 12,
                                  "Enter Stage Stage01, Stage Object * 12", "Exit Stage Stage01"},
                      LogLineCase{"ANamedStageWithNothingRegistered", "Harbour", 0,
                                  "Enter Stage Harbour, Stage Object * 0", "Exit Stage Harbour"},
                      LogLineCase{"ANamedStageWithThreeRegistered", "Tower", 3,
                                  "Enter Stage Tower, Stage Object * 3", "Exit Stage Tower"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StageControllerTest, EnterLineCountsZeroWithoutAController) {
    auto root = MakeObject("Stage02", {0.0f, 0.0f, 0.0f});
    auto& stage = root->Add<StageController>();
    // The stage already exists when the controller goes, so OnStageEnter has to cope with one that
    // disappeared later and still print its line.
    scene.Destroy(*controller);

    Engine::LogCapture log;
    stage.OnStageEnter();

    EXPECT_EQ(log.Messages(Engine::LogLevel::Info),
              std::vector<std::string>{"Enter Stage Stage02, Stage Object * 0"});
}

TEST_F(StageControllerTest, InstantiateStageCopiesTheTreeUnderTheParentWithTheTemplateRootsLocalValues) {
    Engine::Template stageTemplate("Stage03");
    Engine::SceneObject& templateRoot = stageTemplate.Root();
    // Position, rotation and scale all differ from the identity, and the parent below stands at x
    // = 5. A copy that kept its world position would end up at local x = 1 - 5 = -4 and fail the
    // position check.
    templateRoot.GetTransform().SetLocalValues(
        {1.0f, 2.0f, 3.0f}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0.0f, 1.0f, 0.0f)),
        {2.0f, 2.0f, 2.0f});
    auto& templateStage = templateRoot.Add<StageController>();
    templateStage.stageName = "Harbour";
    templateRoot.CreateChild("Crate")->Add<StageObject>();
    auto stageRoot = MakeObject("StageRoot", {5.0f, 0.0f, 0.0f});

    const Engine::Ref<StageController> copy = templateStage.InstantiateStage(*stageRoot);

    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), &templateStage);
    EXPECT_EQ(copy->stageName, "Harbour");
    const Engine::SceneObject& copyRoot = copy->GetObject();
    EXPECT_EQ(copyRoot.Parent(), stageRoot.Get());
    EXPECT_EQ(copyRoot.Name(), "Stage03");
    EXPECT_EQ(copyRoot.GetTransform().LocalPosition(), templateRoot.GetTransform().LocalPosition());
    EXPECT_EQ(copyRoot.GetTransform().LocalRotation(), templateRoot.GetTransform().LocalRotation());
    EXPECT_EQ(copyRoot.GetTransform().LocalScale(), templateRoot.GetTransform().LocalScale());
    ASSERT_EQ(copyRoot.ChildCount(), 1u);
    EXPECT_TRUE(copyRoot.Child(0).Find<StageObject>());
}

// The two counts go below an enabled and a disabled parent. The errors field is the complete list
// of expected error messages, empty for a stage that passes.
struct ValidationCase : BwTesting::NamedCase {
    int activeMeshColliders;
    int inactiveMeshColliders;
    std::vector<std::string> errors;
};

// Test lists show a case by its name.
class StageControllerValidation : public StageControllerTest,
                                  public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(StageControllerValidation, VaildStageLogsOneErrorWhenActiveObjectsCarryMeshColliders) {
    const ValidationCase& c = GetParam();
    Engine::Template stageTemplate("Stage04");
    auto& stage = stageTemplate.Root().Add<StageController>();
    auto tower = stageTemplate.Root().CreateChild("Tower");
    for (int i = 0; i < c.activeMeshColliders; ++i) {
        tower->CreateChild("Mesh" + std::to_string(i))->Add<Engine::MeshShape>();
    }
    auto hidden = stageTemplate.Root().CreateChild("Hidden");
    // The switch is on the parent alone, so validation has to respect inherited inactivity and not
    // just the state of the object that carries the mesh collider.
    hidden->SetEnabled(false);
    for (int i = 0; i < c.inactiveMeshColliders; ++i) {
        hidden->CreateChild("HiddenMesh" + std::to_string(i))->Add<Engine::MeshShape>();
    }

    Engine::LogCapture log;
    // Runs on the template itself, without instantiating it, so validation works on an authored
    // stage that has not entered a scene.
    stage.VaildStage();

    EXPECT_EQ(log.Messages(Engine::LogLevel::Error), c.errors);
    // Three offending colliders still give one error, and neither outcome writes an Info line.
    EXPECT_TRUE(log.Messages(Engine::LogLevel::Info).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageControllerValidation,
    ::testing::Values(
        ValidationCase{"NoMeshCollidersNoError", 0, 0, {}},
        ValidationCase{
            "ThreeActiveMeshCollidersOneError", 3, 0, {"Stage Stage04 包含有 MeshCollider 的物件"}},
        ValidationCase{"OneActiveMeshColliderOneError", 1, 0, {"Stage Stage04 包含有 MeshCollider 的物件"}},
        ValidationCase{"OnlyInactiveMeshCollidersNoError", 0, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
