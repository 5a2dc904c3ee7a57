/*
 * Guards the type descriptions through which stage components are loaded from JSON and copied. The
 * tests check that the component names are registered, that the described members keep their order
 * and stored flags, and that a full stage file parses into a template whose copy refers to its own
 * objects. The last test sets members on a template by hand and instantiates it, to show which
 * values travel and which start afresh. Many values seen in a copy are the result of two steps:
 * copying, then the components' own enabling.
 */
#include "engine/core/asset_store.hpp"
#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "engine/graphics/mesh_view.hpp"
#include "engine/util/camera.hpp"
#include "stage/camera_target_point.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_people.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage/stage_object_treasure.hpp"
#include "stage/trigger_counter.hpp"
#include "stage/trigger_destroyer.hpp"
#include "stage/vertex_color_override.hpp"
#include "stage_test_scene.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A stage file that uses every stage component, with references inside the file.
constexpr const char* stageJson = R"({
  "name": "Stage01",
  "components": [{"type": "StageController", "stageName": "Harbour"}],
  "children": [
    {"name": "Charge", "position": [0, 1, 0],
     "components": [{"type": "RigidBody", "kinematic": true}, {"type": "BoxShape"},
                    {"type": "StageObject_TNT", "title": "Charge", "description": "line one\nline two",
                     "stageObjectType": "Test_Box", "stageObjectPurpose": "None",
                     "rigid": "#/Stage01/Charge:RigidBody", "viewTrans": "#/Stage01/Charge/View"}],
     "children": [{"name": "View"}]},
    {"name": "Group", "position": [4, 1, 0],
     "components": [{"type": "RigidBody"},
                    {"type": "StageObjectSplitGroup", "splitForce": 4.5, "clickTimes": 2, "stageObjectType": 49,
                     "rigid": "#/Stage01/Group:RigidBody", "colls": ["#/Stage01/Group/Hull:BoxShape"],
                     "elements": ["#/Stage01/Group/Part:StageObject"]}],
     "children": [{"name": "Hull", "components": [{"type": "BoxShape"}]},
                  {"name": "Part", "components": [{"type": "RigidBody"},
                      {"type": "StageObject", "rigid": "#/Stage01/Group/Part:RigidBody",
                       "colls": ["#/Stage01/Group/Part/Shape:BoxShape"]}],
                   "children": [{"name": "Shape", "components": [{"type": "BoxShape"}]}]}]},
    {"name": "Walker", "position": [-4, 0, 0], "components": [{"type": "StageObject_People", "stageObjectPurpose": "Stay"}]},
    {"name": "Chest", "components": [{"type": "StageObject_Treasure", "stageObjectType": "Target_Chest"}]},
    {"name": "Water", "components": [{"type": "BoxShape", "isTrigger": true}, {"type": "TriggerCounter"}]},
    {"name": "Spikes", "position": [0, -5, 0], "components": [{"type": "BoxShape"}, {"type": "TriggerDestroyer"}]},
    {"name": "Tint", "components": [{"type": "MeshView", "primitive": 1},
                                    {"type": "VertexColorOverride", "vertexColor": [1, 0, 0, 1]}]},
    {"name": "Eye", "components": [{"type": "Camera"}]},
    {"name": "Aim", "components": [{"type": "CameraTargetPoint", "targetCamera": "#/Stage01/Eye:Camera",
                                    "targetPoint": "#/Stage01/Charge"}]}
  ]
})";

class StageDescriptionsTest : public StageTestScene {
protected:
    // The store needs a directory to be built with, and the temporary one serves because the stage
    // text is parsed from the string above.
    StageDescriptionsTest() : store(std::filesystem::temp_directory_path()) {}

    Engine::AssetStore store;
};

TEST_F(StageDescriptionsTest, EveryStageComponentHasATypeDescription) {
    for (const char* name :
         {"StageController", "StageObject", "StageObject_TNT", "StageObject_People", "StageObject_Treasure",
          "StageObjectSplitGroup", "TriggerCounter", "TriggerDestroyer", "CameraTargetPoint",
          "VertexColorOverride", "StageSetting", "StageSettingItem"}) {
        // A missing name does not stop the loop, so one run reports all names that lack a
        // description.
        EXPECT_NE(Engine::TypeRegistry::Find(name), nullptr) << name;
    }
}

TEST_F(StageDescriptionsTest, DescribedMembersFollowTheDeclarationOrderAndOnlyAuthoredOnesAreStored) {
    // The bool is the expected IsStored result. Members are compared as an ordered vector, so
    // moving a member in its description fails here even when the names still match.
    struct Expected {
        const char* type;
        std::vector<std::pair<std::string, bool>> members;
    };
    // Lists what OwnMembers returns, which leaves out inherited members: StageObject_TNT shows
    // viewTrans alone, although title and rigid can be set on it too. A member added to one of
    // these types needs an entry here, at its place in the order and with its stored flag.
    const std::vector<Expected> table = {
        {"StageObject",
         {{"title", true},
          {"description", true},
          {"group", false},
          {"stageObjectType", true},
          {"stageObjectPurpose", true},
          {"rigid", true},
          {"colls", true}}},
        {"StageObjectSplitGroup",
         {{"elements", true},
          {"splitForce", true},
          {"clickTimes", true},
          {"counter", false},
          {"isInit", false}}},
        {"StageObject_TNT", {{"viewTrans", true}}},
        {"StageController", {{"stageName", true}}},
        {"CameraTargetPoint",
         {{"targetCamera", true},
          {"targetPoint", true},
          {"framedRoots", true},
          {"margin", true},
          {"headroom", true},
          {"hudBand", true},
          {"bottomBand", true}}},
        {"VertexColorOverride",
         {{"meshFilter", false},
          {"meshRenderer", false},
          {"vertexColor", true},
          {"meshEdited", false},
          {"colorsEdited", false},
          {"lastFrameCount", false},
          {"lastApplyColor", false}}},
        {"StageSetting", {{"data", true}}},
        {"StageSettingItem", {{"stageController", true}, {"tntLimit", true}}},
    };
    for (const Expected& expected : table) {
        const Engine::TypeDescription* description = Engine::TypeRegistry::Find(expected.type);
        // Stops the test rather than going on, because the description is dereferenced next.
        ASSERT_NE(description, nullptr) << expected.type;
        std::vector<std::pair<std::string, bool>> members;
        for (const auto& member : description->OwnMembers()) {
            members.emplace_back(member->Name(), member->IsStored());
        }
        EXPECT_EQ(members, expected.members) << expected.type;
    }
    const Engine::TypeDescription* people = Engine::TypeRegistry::Find("StageObject_People");
    ASSERT_NE(people, nullptr);
    // The wander members are checked by number and flag instead of by name. None of the ten is
    // stored, so adding one means changing this number, and a stored one would fail the loop
    // below.
    EXPECT_EQ(people->OwnMembers().size(), 10u);
    for (const auto& member : people->OwnMembers()) {
        EXPECT_FALSE(member->IsStored()) << member->Name();
    }
}

TEST_F(StageDescriptionsTest, AStageFileLoadsAndItsCopyPointsIntoItself) {
    const std::unique_ptr<Engine::Template> stage =
        store.ParseTemplate(Engine::Json::parse(stageJson), "stage01.json");
    auto root = MakeObject("StageRoot", {0.0f, 0.0f, 0.0f});

    // The controller is looked up on the template's root, and the returned handle belongs to the
    // copy. The checks below start from that handle, so they look at the copied tree and not at
    // the template.
    const Engine::Ref<StageController> copy = stage->Root().Find<StageController>()->InstantiateStage(*root);

    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->DisplayName(), "Harbour");
    const Engine::SceneObject& copyRoot = copy->GetObject();
    auto charge = copyRoot.FindChild("Charge")->Find<StageObject_TNT>();
    EXPECT_EQ(charge->title, "Charge");
    EXPECT_EQ(charge->description, "line one\nline two");
    // The file gives this enum by its name, while the group below gives the same member as a
    // number, so both notations are covered.
    EXPECT_EQ(charge->stageObjectType, StageObjectTypeEnum::Test_Box);
    EXPECT_EQ(charge->stageObjectPurpose, StageObjectPurposeEnum::None);
    // The file's path names a body inside the stage file. Equality with the body found on the
    // copied charge shows that the reference was redirected during the copy and does not still
    // lead to the template.
    EXPECT_EQ(charge->rigid, charge->GetObject().Find<Engine::RigidBody>());
    EXPECT_EQ(charge->viewTrans, charge->GetObject().FindChild("View"));

    auto group = copyRoot.FindChild("Group")->Find<StageObjectSplitGroup>();
    EXPECT_FLOAT_EQ(group->splitForce, 4.5f);
    EXPECT_EQ(group->clickTimes, 2);
    // Written as 49 in the file, so this pins the numeric value of the enumerator: inserting one
    // before it would change what existing stage files mean.
    EXPECT_EQ(group->stageObjectType, StageObjectTypeEnum::Grouped_Test_Box);
    ASSERT_EQ(group->elements.size(), 1u);
    auto part = group->GetObject().FindChild("Part")->Find<StageObject>();
    EXPECT_EQ(group->elements[0], part);
    EXPECT_EQ(part->group, group) << "the copy's group initialised its own elements";
    // The file sets neither a kinematic body nor a disabled collider for Part. Both states come
    // from the group's initialisation, which ran when the copy was enabled.
    EXPECT_TRUE(part->rigid->Kinematic());
    ASSERT_EQ(part->colls.size(), 1u);
    EXPECT_FALSE(part->colls[0]->Enabled());

    auto walker = copyRoot.FindChild("Walker")->Find<StageObject_People>();
    EXPECT_EQ(walker->stageObjectPurpose, StageObjectPurposeEnum::Stay);
    EXPECT_EQ(copyRoot.FindChild("Chest")->Find<StageObject_Treasure>()->stageObjectType,
              StageObjectTypeEnum::Target_Chest);
    EXPECT_TRUE(copyRoot.FindChild("Water")->Find<TriggerCounter>());
    EXPECT_TRUE(copyRoot.FindChild("Spikes")->Find<TriggerDestroyer>());
    EXPECT_EQ(copyRoot.FindChild("Tint")->Find<VertexColorOverride>()->vertexColor,
              Engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    auto aim = copyRoot.FindChild("Aim")->Find<CameraTargetPoint>();
    // Aim refers to its siblings Eye and Charge and not to objects below itself, so redirecting
    // references has to cover the whole copied tree.
    EXPECT_EQ(aim->targetCamera, copyRoot.FindChild("Eye")->Find<Engine::Camera>());
    EXPECT_EQ(aim->targetPoint, copyRoot.FindChild("Charge"));
}

TEST_F(StageDescriptionsTest, MembersThatAreNotStoredStartFromTheirInitialValuesInACopy) {
    Engine::Template stage("Stage");
    auto& walker = stage.Root().CreateChild("Walker")->Add<StageObject_People>();
    // Both values differ from the initial ones, 0.01 and 0, so a value that leaked from the
    // template would show in the copy.
    walker.velocidadMax = 3.0f;
    walker.tiempo = 7.0f;
    auto& group = stage.Root().CreateChild("Group")->Add<StageObjectSplitGroup>();
    // A member that is not stored next to one that is: the 4 has to become 0 in the copy, while
    // the 6 in clickTimes has to survive.
    group.counter = 4;
    group.isInit = true;
    group.clickTimes = 6;
    auto& tint = stage.Root().CreateChild("Tint")->Add<VertexColorOverride>();
    tint.lastFrameCount = 9;
    // Black marks the template's value. The stored colour is green, so the copy's lastApplyColor
    // tells whether it was copied or applied anew.
    tint.lastApplyColor = Engine::Color::Black();
    tint.vertexColor = Engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
    auto& held = stage.Root().CreateChild("Held")->Add<StageObject>();
    // The target is copied along with Held, so an empty link in the copy shows that the member was
    // skipped and not that its target was out of reach. Held is not among the group's elements
    // either, so the group's initialisation does not set the link again.
    held.group = Engine::Ref<StageObjectSplitGroup>(group);

    // Enabling happens within this call. The checks below therefore see initial values plus
    // whatever enabling wrote, which is why isInit is true while counter is 0.
    auto copy = scene.Instantiate(stage);

    auto walkerCopy = copy->FindChild("Walker")->Find<StageObject_People>();
    EXPECT_FLOAT_EQ(walkerCopy->velocidadMax, 0.01f);
    EXPECT_EQ(walkerCopy->tiempo, 0.0f);
    auto groupCopy = copy->FindChild("Group")->Find<StageObjectSplitGroup>();
    EXPECT_EQ(groupCopy->counter, 0);
    EXPECT_EQ(groupCopy->clickTimes, 6);
    EXPECT_TRUE(groupCopy->isInit) << "set again by the copy's own enable";
    auto tintCopy = copy->FindChild("Tint")->Find<VertexColorOverride>();
    EXPECT_EQ(tintCopy->vertexColor, Engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(tintCopy->lastApplyColor, tintCopy->vertexColor)
        << "applied by the copy's own enable, not the template's black";
    // No frame runs in this test, and the template's 9 must not come through.
    EXPECT_EQ(tintCopy->lastFrameCount, 0);
    EXPECT_TRUE(copy->FindChild("Held")->Find<StageObject>()->group.IsEmpty());
}

} // namespace
