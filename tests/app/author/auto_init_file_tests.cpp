/*
 * Checks Author::AutoInitFile and the tool's autoinit command on temporary copies of the shipped
 * assets and on small hand-written templates. The shipped cases compare whole file texts, so
 * layout and member order count as much as values: a settled file must stay as it is, and one
 * stripped of its computed members must come back identical. The hand-written cases pin which
 * objects a group collects, how references are spelled and where added members go. The two refusal
 * cases point at the shipped folder itself.
 */
#include "app/author/auto_init_file.hpp"
#include "engine/core/asset_error.hpp"
#include "tests/app/author/author_test_support.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace AuthorTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Drops the members AutoInit computes from every component of an object tree.
void StripComputedMembers(Engine::Json& object) {
    // Either list may be absent, as on a leaf object, so each is looked for before it is walked.
    if (object.contains("components")) {
        for (auto& component : object["components"]) {
            // The component's type is not looked at: one that lacks these keys stays as it is.
            component.erase("rigid");
            component.erase("colls");
            component.erase("elements");
        }
    }
    if (object.contains("children")) {
        for (auto& child : object["children"]) {
            StripComputedMembers(child);
        }
    }
}

// Shipped templates whose stored values are what AutoInit computes.
const char* const settledTemplates[] = {"stages/stage01.json", "stages/stage03.json", "objects/tnt.json"};

// The parameter is a template path relative to the assets folder. It serves as the file argument
// and, joined to the copy's path, as the file to read back.
class AutoInitShippedTemplate : public ::testing::TestWithParam<const char*> {};

// An empty change list must go with no write at all. Comparing the text as well catches a rewrite
// that keeps the values but alters the layout.
TEST_P(AutoInitShippedTemplate, LeavesTheFileByteForByteUnchanged) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    const std::string before = ReadText(assets / GetParam());

    const Author::AutoInitReport report = Author::AutoInitFile(assets, GetParam());

    EXPECT_THAT(report.changes, IsEmpty());
    EXPECT_FALSE(report.written);
    EXPECT_EQ(ReadText(assets / GetParam()), before);
}

// The stripped file is saved by WriteJson, not by the tool, so the final match needs the tool's
// own save to reproduce the shipped layout and to put each removed member back in its old place.
TEST_P(AutoInitShippedTemplate, RestoresTheValuesRemovedFromACopy) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    const std::string shipped = ReadText(assets / GetParam());
    Engine::Json stripped = Engine::Json::parse(shipped);
    StripComputedMembers(stripped);
    WriteJson(assets / GetParam(), stripped);

    const Author::AutoInitReport report = Author::AutoInitFile(assets, GetParam());

    EXPECT_TRUE(report.written);
    EXPECT_EQ(ReadText(assets / GetParam()), shipped);
}

// The same round trip through the program, which gets only the absolute path and no --assets
// option. Its output must still contain the relative one, as in `stages/stage01.json: written`.
TEST_P(AutoInitShippedTemplate, ProgramRestoresTheValuesAndReportsThem) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    const std::string shipped = ReadText(assets / GetParam());
    Engine::Json stripped = Engine::Json::parse(shipped);
    StripComputedMembers(stripped);
    WriteJson(assets / GetParam(), stripped);

    const ToolRun run = RunTool("autoinit " + Quote(assets / GetParam()));

    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string(GetParam()) + ": written"));
    EXPECT_EQ(ReadText(assets / GetParam()), shipped);
}

// Test names may hold only letters, digits and underscores, so the slashes and dots of the paths
// cannot be used as they are.
INSTANTIATE_TEST_SUITE_P(Shipped, AutoInitShippedTemplate, ::testing::ValuesIn(settledTemplates),
                         [](const auto& info) { return BwTesting::UpperCamelName(info.param); });

// The generator stores what AutoInit computes, so the tool finds nothing to change in any stage.
TEST(AutoInitFile, ChangesNothingInAnyShippedStage) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    // Scanning the folder covers a new stage without a list to edit. One test handles them all, so
    // each check appends the file name to tell which stage failed.
    for (const auto& entry : fs::directory_iterator(assets / "stages")) {
        const std::string file = "stages/" + entry.path().filename().string();
        const std::string before = ReadText(entry.path());
        const Author::AutoInitReport report = Author::AutoInitFile(assets, file);
        EXPECT_THAT(report.changes, IsEmpty()) << file;
        EXPECT_FALSE(report.written) << file;
        EXPECT_EQ(ReadText(entry.path()), before) << file;
    }
}

// The first run's report is ignored, as it may or may not write. What counts is that its result is
// a fixed point: a second run neither writes nor alters the text.
TEST(AutoInitFile, RunningTwiceOnEveryShippedStageChangesNothingTheSecondTime) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    for (const auto& entry : fs::directory_iterator(assets / "stages")) {
        const std::string file = "stages/" + entry.path().filename().string();
        Author::AutoInitFile(assets, file);
        const std::string settled = ReadText(entry.path());
        const Author::AutoInitReport second = Author::AutoInitFile(assets, file);
        EXPECT_FALSE(second.written) << file;
        EXPECT_EQ(ReadText(entry.path()), settled) << file;
    }
}

// A group holding a body and an inner group with two parts; one more part sits inactive.
constexpr const char* nestedGroups = R"({"name": "Root", "children": [
 {"name": "Outer", "components": [{"type": "RigidBody"}, {"type": "StageObjectSplitGroup", "clickTimes": 2}],
  "children": [
   {"name": "Shape", "components": [{"type": "BoxShape"}]},
   {"name": "Body", "components": [{"type": "RigidBody"}, {"type": "StageObject"}],
    "children": [{"name": "Shape", "components": [{"type": "SphereShape"}]}]},
   {"name": "Inner", "components": [{"type": "RigidBody"}, {"type": "StageObjectSplitGroup"}],
    "children": [
     {"name": "PartA", "components": [{"type": "RigidBody"}, {"type": "StageObject"}]},
     {"name": "PartB", "components": [{"type": "RigidBody"}, {"type": "StageObject"}]}]},
   {"name": "Spare", "active": false, "components": [{"type": "RigidBody"}, {"type": "StageObject"}]}]}]})";

// The search goes depth first and does not stop at an inner group: Outer takes Body, then Inner
// itself, then Inner's parts. PartA and PartB therefore appear in the lists of both groups.
TEST(AutoInitFile, NestedGroupsGetEveryActiveStageObjectBelowThemAsElements) {
    TempFolder folder;
    WriteText(folder.Path() / "nested.json", std::string(nestedGroups) + "\n");

    Author::AutoInitFile(folder.Path(), "nested.json");

    const Engine::Json saved = ReadJson(folder.Path() / "nested.json");
    const Engine::Json& outer = saved["children"][0];
    const Engine::Json& outerGroup = outer["components"][1];
    // A reference is `#/`, the object path from the root, a colon and the component type.
    EXPECT_EQ(outerGroup["rigid"], "#/Root/Outer:RigidBody");
    // Only the shape under Outer itself is taken. The SphereShape lies below Body, which has a
    // RigidBody of its own, and is not listed.
    EXPECT_EQ(outerGroup["colls"], Engine::Json::array({"#/Root/Outer/Shape:BoxShape"}));
    EXPECT_EQ(outerGroup["elements"],
              Engine::Json::array(
                  {"#/Root/Outer/Body:StageObject", "#/Root/Outer/Inner:StageObjectSplitGroup",
                   "#/Root/Outer/Inner/PartA:StageObject", "#/Root/Outer/Inner/PartB:StageObject"}));
    // A member that is not computed keeps its stored value.
    EXPECT_EQ(outerGroup["clickTimes"], 2);
    const Engine::Json& innerGroup = outer["children"][2]["components"][1];
    EXPECT_EQ(innerGroup["elements"], Engine::Json::array({"#/Root/Outer/Inner/PartA:StageObject",
                                                           "#/Root/Outer/Inner/PartB:StageObject"}));
    // An empty list that was empty before is no change, so it is not added.
    EXPECT_FALSE(innerGroup.contains("colls"));
    // Inactive objects are initialised too (they are stored), but no group takes them.
    EXPECT_EQ(outer["children"][3]["components"][1]["rigid"], "#/Root/Outer/Spare:RigidBody");
}

// One line does not mean the same bytes: the input has spaces after colons and commas, and the
// saved text has none. The computed members follow the stored ones, rigid before colls.
TEST(AutoInitFile, KeepsAOneLineFileOnOneLineAndAddsMembersInDescriptionOrder) {
    TempFolder folder;
    WriteText(
        folder.Path() / "box.json",
        R"({"name": "Box", "components": [{"type": "RigidBody"}, {"type": "StageObject", "title": "Crate", "stageObjectPurpose": "Stay"}], "children": [{"name": "Shape", "components": [{"type": "BoxShape"}]}]})");

    const Author::AutoInitReport report = Author::AutoInitFile(folder.Path(), "box.json");

    // An entry is the component's reference, a space and the member's name.
    EXPECT_THAT(report.changes, ElementsAre("#/Box:StageObject rigid", "#/Box:StageObject colls"));
    EXPECT_EQ(
        ReadText(folder.Path() / "box.json"),
        R"({"name":"Box","components":[{"type":"RigidBody"},{"type":"StageObject","title":"Crate","stageObjectPurpose":"Stay","rigid":"#/Box:RigidBody","colls":["#/Box/Shape:BoxShape"]}],"children":[{"name":"Shape","components":[{"type":"BoxShape"}]}]})");
}

TEST(AutoInitFile, PutsAnAddedMemberBeforeTheMembersThatFollowIt) {
    TempFolder folder;
    // Only `rigid` is missing. The empty lists are already stored, so they stay, and the new
    // member has to land between `type` and `colls` rather than at the end.
    WriteJson(folder.Path() / "group.json",
              Engine::Json::parse(R"({"name": "G", "components": [{"type": "RigidBody"},
                  {"type": "StageObjectSplitGroup", "colls": [], "elements": [], "splitForce": 3}]})"));

    Author::AutoInitFile(folder.Path(), "group.json");

    const Engine::Json saved = ReadJson(folder.Path() / "group.json");
    // Order is the point here, so the keys are gathered as the object yields them. This needs
    // Engine::Json to keep insertion order; sorted keys would begin with `colls`.
    std::vector<std::string> keys;
    const Engine::Json& group = saved["components"][1];
    for (auto it = group.begin(); it != group.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_THAT(keys, ElementsAre("type", "rigid", "colls", "elements", "splitForce"));
    EXPECT_EQ(group["rigid"], "#/G:RigidBody");
}

// Runs on the shipped folder, not on a copy, so the refusal has to come before anything is
// written.
TEST(AutoInitFile, RefusesADataAssetFile) {
    EXPECT_THROW(Author::AutoInitFile(ShippedAssets(), "settings/stage_setting.json"), Engine::AssetError);
}

// A file of the wrong kind gives exit code 1 here, while a malformed command line gives 2.
TEST(AutoInitFile, ProgramExitsOneForAFileThatIsNotATemplate) {
    const ToolRun run = RunTool("autoinit " + Quote(ShippedAssets() / "settings/stage_setting.json"));
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("settings/stage_setting.json"));
}

} // namespace
