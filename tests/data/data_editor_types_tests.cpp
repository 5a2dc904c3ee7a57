/*
 * Checks the types the data editor works with: tree nodes, scene object agents and the sample
 * records. One agent is added to an object and called through its interface; the default agent is
 * checked for sharing one empty list. The sample tests go through reflection: a type from
 * Engine::TypeRegistry gives MemberInfo entries, which are filtered by annotation or found by name
 * and then read or invoked on a record. Stored samples are loaded from the folder in
 * BW_DATA_TEST_ASSETS.
 */
#include "data/action_data.hpp"
#include "data/area_data.hpp"
#include "data/data_editor_annotations.hpp"
#include "data/detail/default_pellan_data_editor_scene_object_agent.hpp"
#include "data/member_info.hpp"
#include "data/monster_data.hpp"
#include "data/pellan_data_editor_scene_object_agent.hpp"
#include "data/queryable_data_extensions.hpp"
#include "data/reflection_utility.hpp"
#include "data/tree_node.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/enum_description.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"

#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using namespace PellanCollections::DataEditor;

TEST(TreeNodeTest, NodesAreMadeForADataAssetWithOrWithoutFlags) {
    MonsterData monster;
    const Engine::Ref<Engine::DataAsset> asset(&monster);
    // Constructing the nodes is the whole check for the two constructors, hence the unused
    // variables.
    [[maybe_unused]] const TreeNode plain(asset);
    [[maybe_unused]] const TreeNode flagged(TreeNode::NodeFlag::None, asset);
    EXPECT_EQ(static_cast<int>(TreeNode::NodeFlag::None), 0);
    const auto* flags = Engine::EnumRegistry::Find<TreeNode::NodeFlag>();
    ASSERT_NE(flags, nullptr);
    EXPECT_TRUE(flags->IsFlags());
    EXPECT_EQ(flags->ValueOf("None"), 0);
}

/// An agent component as a game would write one.
class CountingAgent : public PellanDataEditorSceneObjectAgent {
public:
    std::shared_ptr<const std::vector<TreeNode>> GetNodes(const Engine::Ref<Engine::SceneObject>&) override {
        return std::make_shared<const std::vector<TreeNode>>();
    }
    void OnInspectorGUI(TreeNode&) override { ++drawn; }
    int drawn = 0;
};

TEST(SceneObjectAgentTest, TheAgentBaseIsAnAbstractComponent) {
    // These hold at compile time: a change that makes the base concrete or takes it off
    // Engine::Component stops the build, not just the test.
    static_assert(std::is_abstract_v<PellanDataEditorSceneObjectAgent>);
    static_assert(std::is_base_of_v<Engine::Component, PellanDataEditorSceneObjectAgent>);
    static_assert(!std::is_default_constructible_v<PellanDataEditorSceneObjectAgent>);
    Engine::Scene scene;
    Engine::SceneObject& object = *scene.CreateObject("Holder");
    auto& agent = object.Add<CountingAgent>();
    // Calling through the interface shows that an added component can serve where only the
    // interface is known; the count proves that the override ran.
    IPellanDataEditorSceneObjectAgent& asInterface = agent;
    MonsterData monster;
    TreeNode root{Engine::Ref<Engine::DataAsset>(&monster)};
    asInterface.OnInspectorGUI(root);
    EXPECT_EQ(agent.drawn, 1);
}

TEST(SceneObjectAgentTest, TheDefaultAgentGivesOneSharedEmptyListAndDrawsNothing) {
    Engine::Scene scene;
    DefaultPellanDataEditorSceneObjectAgent agent;
    const auto first = agent.GetNodes(scene.CreateObject("A"));
    const auto second = agent.GetNodes({});
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->empty());
    // Shared pointers compare by address, so this demands the same list for a real object and for
    // an empty reference, and the next line demands it from a second agent as well.
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, DefaultPellanDataEditorSceneObjectAgent().GetNodes({}));
    MonsterData monster;
    TreeNode root{Engine::Ref<Engine::DataAsset>(&monster)};
    agent.OnInspectorGUI(root);
    EXPECT_EQ(DefaultPellanDataEditorSceneObjectAgent::iconSize, 24.0f);
    EXPECT_EQ(DefaultPellanDataEditorSceneObjectAgent::bigIconSize, 38.0f);
}

TEST(SampleRecordsTest, TheActionsLogWhatTheSpeakerSays) {
    struct Case {
        const char* action;
        const char* line;
    };
    // The second line keeps the speaker but not the content "Hi", so it shows that Action02 logs a
    // text of its own after the name.
    const Case cases[] = {{"Action01", "Bob : Hi"}, {"Action02", "Bob : I CAN SAY MORE!!!!!!!!!!!!!!!!!!!"}};
    ActionData greeting("Bob", "Hi");
    const auto& type = Engine::TypeRegistry::Get<ActionData>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Opened per case, so the comparison below sees the one line of this action and none from
        // the case before.
        Engine::LogCapture log;
        const MemberInfo action = MemberInfo::Find(type, c.action);
        ASSERT_EQ(action.GetKind(), MemberInfo::Kind::Method);
        EXPECT_TRUE(action.HasAnnotation<NodeActionAttribute>());
        action.Method()->Invoke(&greeting);
        EXPECT_EQ(log.Lines(), (std::vector<Engine::LogLine>{{Engine::LogLevel::Info, c.line}}));
    }
}

TEST(SampleRecordsTest, EachSampleIsIdentifiedByItsTitleMember) {
    Engine::AssetStore store(BW_DATA_TEST_ASSETS);
    // `id` is both the expected identifier and the value of the member named in `title`; a null
    // `description` means that the type marks no description member.
    struct Case {
        const char* file;
        const char* id;
        const char* title;
        const char* description;
    };
    const Case cases[] = {
        {"samples/greeting.json", "Bob", "speaker", "speakContent"},
        {"samples/cave.json", "Cave", "areaName", nullptr},
        {"samples/slime.json", "Slime", "monsterName", "monsterDescription"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto record = store.Load<QueryableData>(c.file);
        EXPECT_EQ(record->GetID(), c.id);
        // The record was loaded as the base QueryableData, so its own type is looked up from the
        // object; the member marked as title has a different name in each of the three samples.
        const auto& type = *Engine::TypeRegistry::Of(*record);
        const auto titles =
            ReflectionUtility::FilterWithAttribute<NodeTitleAttribute>(MemberInfo::AllOf(type));
        ASSERT_EQ(titles.size(), 1u);
        EXPECT_EQ(titles[0].Name(), c.title);
        EXPECT_EQ(ReflectionUtility::GetValue<std::string>(titles[0], *record), c.id);
        const auto descriptions =
            ReflectionUtility::FilterWithAttribute<NodeDescriptionAttribute>(MemberInfo::AllOf(type));
        EXPECT_EQ(descriptions.size(), c.description ? 1u : 0u);
        if (c.description) {
            EXPECT_EQ(descriptions[0].Name(), c.description);
        }
    }
}

TEST(SampleRecordsTest, AnAreaHoldsItsMonstersAsChildRecords) {
    Engine::AssetStore store(BW_DATA_TEST_ASSETS);
    const auto cave = store.Load<AreaData>("samples/cave.json");
    const auto children = ReflectionUtility::FilterWithAttribute<NodeElementAttribute>(
        MemberInfo::AllOf(Engine::TypeRegistry::Get<AreaData>()));
    ASSERT_EQ(children.size(), 1u);
    const auto monsters =
        ReflectionUtility::GetValue<std::vector<Engine::Ref<MonsterData>>>(children[0], *cave);
    // Asserted before indexing, because an element access past the end of the vector would be
    // undefined.
    ASSERT_EQ(monsters.size(), 2u);
    EXPECT_EQ(monsters[0]->monsterName, "Slime");
    EXPECT_EQ(monsters[0]->hp, 5);
    EXPECT_EQ(monsters[1]->atk, 2);
    EXPECT_EQ(monsters[1]->monsterDescription, "");
}

} // namespace
