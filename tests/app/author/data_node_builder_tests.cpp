/*
 * Checks how a record's annotated members become a tree of DataNode, how that tree prints and how
 * annotated methods run as actions. The first half builds trees in memory from record types
 * declared and described here, so it needs no shipped data. The second half runs the tool's
 * `nodes` command, mostly on the shipped samples, and compares what it prints, so editing a
 * sample's texts means editing the expected output too.
 */
#include "app/author/data_node_builder.hpp"
#include "app/author/node_actions.hpp"
#include "data/data_editor_annotations.hpp"
#include "data/monster_data.hpp"
#include "data/queryable_data.hpp"
#include "engine/core/color.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/log.hpp"
#include "tests/app/author/author_test_support.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace AuthorTest;
using namespace PellanCollections::DataEditor;
using Author::DataNode;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A note kept inside a shelf (a record, not an asset of its own).
struct ShelfNote {
    std::string heading;
    std::string body;
    // Does nothing, as the tests only look for its name among the node's actions.
    void Read() {}
};

// A record that uses every annotation the tree shows.
class ShelfData : public QueryableData {
public:
    std::string label;
    std::string note;
    std::string picture;
    Engine::Color tint{1.0f, 0.0f, 0.0f, 1.0f};
    // The three reference lists have one type and differ in annotation and content. Only
    // `monsters` gets entries, so the other two show what becomes of an empty list.
    std::vector<Engine::Ref<MonsterData>> monsters;
    std::vector<Engine::Ref<MonsterData>> bosses;
    std::vector<Engine::Ref<MonsterData>> ghosts;
    std::vector<std::shared_ptr<ShelfNote>> notes;

    std::optional<std::string> GetID() const override { return label; }
    // Logs the label, so a test can tell that the action ran and on which record.
    void Dust() { Engine::Log::Info("dusted " + label); }
    void Count() { Engine::Log::Info("counted"); }
};

// A derived record: the base's annotated members still make its node.
class TallShelfData : public ShelfData {
public:
    int height = 3;
};

} // namespace

// The record has no base, hence void where the other descriptions name one. The string is the type
// name its node shows.
BW_DESCRIBE_NAMED(ShelfNote, void, "ShelfNote") {
    d.Field("heading", &ShelfNote::heading, NodeTitleAttribute{})
        .Field("body", &ShelfNote::body, NodeDescriptionAttribute{})
        .Method("Read", &ShelfNote::Read, NodeActionAttribute{});
}

// The last argument of the grouping attribute settles what an empty list gives: Ghosts passes true
// and leaves no node, Bosses passes false and leaves a childless group. Monsters passes true as
// well but has entries, so it shows. Count is described without an annotation, so it is a known
// method but not an action.
BW_DESCRIBE(ShelfData, QueryableData) {
    d.Field("label", &ShelfData::label, NodeTitleAttribute{})
        .Field("note", &ShelfData::note, NodeDescriptionAttribute{})
        .Field("picture", &ShelfData::picture, NodeIconAttribute{})
        .Field("tint", &ShelfData::tint, NodeColorTagAttribute{})
        .Field("monsters", &ShelfData::monsters, NodeGroupedElementAttribute("Monsters", false, true))
        .Field("bosses", &ShelfData::bosses, NodeGroupedElementAttribute("Bosses", false, false))
        .Field("ghosts", &ShelfData::ghosts, NodeGroupedElementAttribute("Ghosts", false, true))
        .Field("notes", &ShelfData::notes, NodeElementAttribute{})
        .Method("Dust", &ShelfData::Dust, NodeActionAttribute("Dust off"))
        .Method("Count", &ShelfData::Count);
}

// `height` carries no annotation, so it adds nothing to the node.
BW_DESCRIBE(TallShelfData, ShelfData) {
    d.Field("height", &TallShelfData::height);
}

namespace {

// Each test gets a freshly built shelf, so one test may change it without touching another.
class DataNodeTree : public ::testing::Test {
protected:
    DataNodeTree() {
        slime.SetName("slime");
        slime.monsterName = "Slime";
        slime.monsterDescription = "Soft.";
        // The asset name differs from the label, so a test can tell which of the two a title came
        // from.
        shelf.SetName("shelf");
        shelf.label = "Top shelf";
        // Two lines, to show how the printer aligns the second one.
        shelf.note = "Dusty.\nVery dusty.";
        shelf.picture = "icons/shelf.png";
        // One set reference and one empty one: the first gives a record node, the second an empty
        // node in the same group.
        shelf.monsters = {Engine::Ref<MonsterData>(&slime), Engine::Ref<MonsterData>()};
        auto note = std::make_shared<ShelfNote>();
        note->heading = "Reminder";
        note->body = "Feed the slime.";
        shelf.notes = {note};
    }

    // Declared before `shelf`, so it outlives the record that refers to it.
    MonsterData slime;
    TallShelfData shelf;
};

// The type name is that of the derived class, while the texts come from members described for its
// base. The action appears as `Dust off`, the annotation's text, not as the method name.
TEST_F(DataNodeTree, AnnotatedMembersGiveTheNodesTexts) {
    const DataNode root = Author::DataNodeBuilder().Build(shelf);
    EXPECT_EQ(root.kind, DataNode::Kind::Record);
    EXPECT_EQ(root.title, "Top shelf");
    EXPECT_EQ(root.typeName, "TallShelfData");
    EXPECT_EQ(root.description, "Dusty.\nVery dusty.");
    EXPECT_EQ(root.icon, "icons/shelf.png");
    EXPECT_EQ(root.colorTag, "[1, 0, 0, 1]");
    EXPECT_THAT(root.actions, ElementsAre("Dust off"));
}

TEST_F(DataNodeTree, GroupedMembersGatherUnderGroupingNodesUnlessHiddenWhenEmpty) {
    const DataNode root = Author::DataNodeBuilder().Build(shelf);
    // Monsters, Bosses and the note, in the order they were described; Ghosts is hidden. ASSERT
    // stops the test here, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(root.children.size(), 3u);

    const DataNode& monsters = root.children[0];
    EXPECT_EQ(monsters.kind, DataNode::Kind::Group);
    EXPECT_EQ(monsters.title, "Monsters");
    ASSERT_EQ(monsters.children.size(), 2u);
    EXPECT_EQ(monsters.children[0].title, "Slime");
    EXPECT_EQ(monsters.children[0].description, "Soft.");
    EXPECT_EQ(monsters.children[1].kind, DataNode::Kind::Empty);

    EXPECT_EQ(root.children[1].kind, DataNode::Kind::Group);
    EXPECT_EQ(root.children[1].title, "Bosses");
    EXPECT_TRUE(root.children[1].children.empty());
}

// The note hangs directly below the root, with no grouping node, because its list is annotated as
// plain elements. Its file is empty, since it is stored inside the shelf.
TEST_F(DataNodeTree, RecordsHeldInsideTheAssetAreChildNodesWithTheirOwnAnnotations) {
    const DataNode root = Author::DataNodeBuilder().Build(shelf);
    ASSERT_EQ(root.children.size(), 3u);
    const DataNode& note = root.children[2];
    EXPECT_EQ(note.kind, DataNode::Kind::Record);
    EXPECT_EQ(note.typeName, "ShelfNote");
    EXPECT_EQ(note.title, "Reminder");
    EXPECT_EQ(note.description, "Feed the slime.");
    EXPECT_THAT(note.actions, ElementsAre("Read"));
    EXPECT_TRUE(note.file.empty());
}

// An empty title member counts as no title, and the name given by SetName takes its place.
TEST_F(DataNodeTree, RecordWithoutATitleIsNamedByItsAssetName) {
    shelf.label.clear();
    EXPECT_EQ(Author::DataNodeBuilder().Build(shelf).title, "shelf");
}

// Further description lines align with the first: 2 spaces of indent plus the 13 characters of
// `description: ` put `Very dusty.` at 15 spaces. The brackets after a title hold the type alone
// here, as these records come from no file.
TEST_F(DataNodeTree, PrintedTreeIndentsTwoSpacesPerLevel) {
    std::ostringstream out;
    Author::PrintDataNode(Author::DataNodeBuilder().Build(shelf), out);
    EXPECT_EQ(out.str(), "Top shelf  (TallShelfData)\n"
                         "  description: Dusty.\n"
                         "               Very dusty.\n"
                         "  icon: icons/shelf.png\n"
                         "  colour tag: [1, 0, 0, 1]\n"
                         "  action: Dust off\n"
                         "  [Monsters]\n"
                         "    Slime  (MonsterData)\n"
                         "      description: Soft.\n"
                         "    (empty)\n"
                         "  [Bosses]\n"
                         "  Reminder  (ShelfNote)\n"
                         "    description: Feed the slime.\n"
                         "    action: Read\n");
}

// The capture must exist before the actions run. Both spellings reach the same method, so the
// message appears twice. Count is refused and not called, or `counted` would be in the log too.
TEST_F(DataNodeTree, ActionsRunByTheirNameOrTheirMethodName) {
    Engine::LogCapture log;
    EXPECT_TRUE(Author::NodeActions::Run(shelf, "Dust off"));
    EXPECT_TRUE(Author::NodeActions::Run(shelf, "Dust"));
    EXPECT_FALSE(Author::NodeActions::Run(shelf, "Count"));
    EXPECT_THAT(log.Messages(Engine::LogLevel::Info), ElementsAre("dusted Top shelf", "dusted Top shelf"));
    EXPECT_THAT(Author::NodeActions::Names(shelf), ElementsAre("Dust off"));
}

// The whole output is compared, with standard error mixed in, so a stray warning fails the test as
// well. For records loaded from files the brackets also hold the path relative to the assets
// folder.
TEST(NodesProgram, ShowsAnAreaWithItsMonstersAndTheirDescriptions) {
    const ToolRun run = RunTool("nodes " + Quote(ShippedAssets() / "samples/cave.json"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Cave  (AreaData, samples/cave.json)\n"
                          "  Slime  (MonsterData, samples/slime.json)\n"
                          "    description: Soft, slow and always hungry.\n"
                          "  Bat  (MonsterData, samples/bat.json)\n"
                          "    description: Sleeps by day.\n"
                          "                 Bites by night.\n");
}

TEST(NodesProgram, ShowsARecordsTitleDescriptionAndActions) {
    const ToolRun run = RunTool("nodes " + Quote(ShippedAssets() / "samples/greeting.json"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Bob  (ActionData, samples/greeting.json)\n"
                          "  description: Hi\n"
                          "  action: Action01\n"
                          "  action: Action02\n");
}

// The newline and the spaces in the expected texts pin the depth: records sit one level below the
// group, and Cave's monster one level further.
TEST(NodesProgram, ShowsTheRecordsOfADataGroupAsChildren) {
    const ToolRun run = RunTool("nodes " + Quote(ShippedAssets() / "samples/sample_group.json"));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("\n  Bob  (ActionData, samples/greeting.json)\n"));
    EXPECT_THAT(run.output, HasSubstr("\n  Cave  (AreaData, samples/cave.json)\n    Slime  (MonsterData"));
}

// Named after the action it runs.
struct ActionCase : BwTesting::NamedCase {
    const char* line;
};

class NodesProgramAction : public ::testing::TestWithParam<ActionCase> {};

// With --run-action no tree is printed: the log line with its `[info] ` prefix is the entire
// output.
TEST_P(NodesProgramAction, RunsTheRootRecordsActionWhichLogs) {
    const ToolRun run = RunTool("nodes " + Quote(ShippedAssets() / "samples/greeting.json") +
                                " --run-action " + GetParam().name);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, std::string("[info] ") + GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(SampleActions, NodesProgramAction,
                         ::testing::Values(ActionCase{"Action01", "Bob : Hi"},
                                           ActionCase{"Action02",
                                                      "Bob : I CAN SAY MORE!!!!!!!!!!!!!!!!!!!"}));

// A wrong action name counts as a usage error, hence 2, and the message offers the names that
// would work.
TEST(NodesProgram, UnknownActionExitsTwoListingTheActions) {
    const ToolRun run =
        RunTool("nodes " + Quote(ShippedAssets() / "samples/greeting.json") + " --run-action Action03");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Action01, Action02"));
}

// Following the references would never end, as a holds b and b holds a. The second visit to a
// prints one line marked `(shown above)` and goes no deeper. The nodes are called a and b, after
// their files, not A and B as in the stored titles.
TEST(NodesProgram, GroupsThatHoldEachOtherEndWhereTheyRepeat) {
    TempFolder folder;
    WriteJson(folder.Path() / "assets/a.json", {{"type", "DataGroup"}, {"title", "A"}, {"data", {"b.json"}}});
    WriteJson(folder.Path() / "assets/b.json", {{"type", "DataGroup"}, {"title", "B"}, {"data", {"a.json"}}});

    const ToolRun run = RunTool("nodes " + Quote(folder.Path() / "assets/a.json"));

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "a  (DataGroup, a.json)\n"
                          "  b  (DataGroup, b.json)\n"
                          "    a  (DataGroup, a.json) (shown above)\n");
}

// The stage file exists but is an object template. Unlike autoinit, which gives 1 for a file of
// the wrong kind, `nodes` gives 2.
TEST(NodesProgram, RefusesAFileThatIsNotADataAsset) {
    const ToolRun run = RunTool("nodes " + Quote(ShippedAssets() / "stages/stage01.json"));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr("not a data asset"));
}

} // namespace
