/*
 * Checks the list of stages: its bounds, lookup by identifier, enumeration, data editor annotation
 * and loading from JSON. Most tests fill `data` by hand with entries that point at controllers on
 * in-memory templates, which the fixture must keep alive for as long as the entries are used. The
 * last test writes real files to a temporary folder and loads them through an asset store, so
 * references between files are resolved as well.
 */
#include "data/data_editor_annotations.hpp"
#include "data/data_errors.hpp"
#include "data/queryable_data_extensions.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_setting.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Stage templates made in code, each a root carrying a `StageController`.
class StageSettingTest : public ::testing::Test {
protected:
    Engine::Ref<StageController> MakeStage(const std::string& rootName) {
        // The template is held by pointer, so when the vector grows it stays where it is and
        // references handed out earlier remain valid.
        auto& stage = templates.emplace_back(std::make_unique<Engine::Template>(rootName));
        return Engine::Ref<StageController>(stage->Root().Add<StageController>());
    }

    // Owns the templates behind every reference from `MakeStage`; clearing it is how a test makes
    // those references go missing.
    std::vector<std::unique_ptr<Engine::Template>> templates;
};

TEST_F(StageSettingTest, AListWithoutEntriesCountsNoStagesAndRefusesEveryIndex) {
    const StageSetting setting;
    EXPECT_EQ(setting.StageCount(), 0);
    EXPECT_THROW(setting.GetStageItem(0), IndexOutOfRangeException);
}

TEST_F(StageSettingTest, TheStageListOpensInTheDataEditor) {
    const auto* annotation = Engine::TypeRegistry::Get<StageSetting>()
                                 .FindAnnotation<PellanCollections::DataEditor::OpenWithPellanDataEditor>();
    ASSERT_NE(annotation, nullptr);
    EXPECT_TRUE(annotation->openWithDataEditor);
}

TEST_F(StageSettingTest, GetStageItemReturnsTheSharedEntryAndRefusesIndicesOutsideTheList) {
    StageSetting setting;
    setting.data.push_back(std::make_shared<StageSettingItem>(MakeStage("Stage01"), 3));
    setting.data.push_back(std::make_shared<StageSettingItem>(MakeStage("Stage02"), 5));

    EXPECT_EQ(setting.StageCount(), 2);
    EXPECT_EQ(setting.GetStageItem(0), setting.data[0]);
    EXPECT_EQ(setting.GetStageItem(1)->tntLimit, 5);
    // With two entries only 0 and 1 are valid: -1 lies below the range, 2 is the first index past
    // the end, and 7 is well beyond it.
    for (const int index : {-1, 2, 7}) {
        EXPECT_THROW(setting.GetStageItem(index), IndexOutOfRangeException) << index;
    }
}

TEST_F(StageSettingTest, AnEntryIsIdentifiedByTheNameOfItsTemplatesRootObject) {
    const StageSettingItem item(MakeStage("Stage01"), 3);
    EXPECT_EQ(item.GetID(), std::optional<std::string>("Stage01"));
}

TEST_F(StageSettingTest, AnEntryWithoutATemplateHasNoIdentifier) {
    // Two ways to lack a template must end in the same exception: a reference that was never set,
    // and below, one whose template has since been destroyed.
    const StageSettingItem empty;
    EXPECT_THROW(empty.GetID(), MissingReferenceException);

    const StageSettingItem orphan(MakeStage("Stage09"), 1);
    templates.clear();
    EXPECT_THROW(orphan.GetID(), MissingReferenceException);
}

TEST_F(StageSettingTest, LookupByIdentifierFindsTheEntryItself) {
    StageSetting setting;
    setting.data.push_back(std::make_shared<StageSettingItem>(MakeStage("Stage01"), 3));
    setting.data.push_back(std::make_shared<StageSettingItem>(MakeStage("Stage02"), 4));

    const std::shared_ptr<StageSettingItem> found =
        QueryableDataExtensions::QueryByID<StageSettingItem>(setting, "Stage02");

    // Compares pointers, not contents, so a lookup that returned an equal copy would fail.
    EXPECT_EQ(found, setting.data[1]);
}

TEST_F(StageSettingTest, TheEnumerationYieldsTheEntriesSharedFromTheArrayAtItsFirstAdvance) {
    StageSetting setting;
    setting.data.push_back(std::make_shared<StageSettingItem>(MakeStage("Stage01"), 3));
    setting.data.push_back(nullptr);
    // Copying the vector shares the entries, which keeps the first one alive for comparison after
    // `data` is cleared.
    const std::vector<std::shared_ptr<StageSettingItem>> original = setting.data;

    auto walk = setting.GetEnumerator();
    ASSERT_TRUE(walk->MoveNext());
    // Cleared only after the first advance, when the walk has already taken its array. The second
    // advance must still succeed and yield the null entry, although `data` is empty by then.
    setting.data.clear();
    EXPECT_EQ(walk->Current().Shared(), original[0]);
    ASSERT_TRUE(walk->MoveNext());
    EXPECT_FALSE(walk->Current()) << "absent entries are yielded too";
    EXPECT_FALSE(walk->MoveNext());
    EXPECT_THROW(walk->Reset(), NotSupportedException);
}

TEST(StageSettingFile, AStageListLoadsFromAFileWithItsTemplates) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "bw_stage_setting_test";
    // Clears leftovers of an earlier run that stopped before its own cleanup at the end.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "stages");
    std::ofstream(root / "stages/stage01.json")
        << R"({"name": "Stage01", "components": [{"type": "StageController", "stageName": "Harbour"}]})";
    std::ofstream(root / "stages/stage02.json")
        << R"({"name": "Stage02", "components": [{"type": "StageController"}]})";
    // The two entries spell their reference differently: the first gives only the file path, the
    // second adds the object and component after `#`. Both must resolve to the `StageController`
    // in the file.
    std::ofstream(root / "stages.json") << R"({"type": "StageSetting", "data": [
        {"stageController": "stages/stage01.json", "tntLimit": 3},
        {"stageController": "stages/stage02.json#/Stage02:StageController", "tntLimit": 4}]})";

    {
        // The enclosing block ends the store's life before the folder it loads from is deleted.
        Engine::AssetStore store(root);
        const Engine::Ref<StageSetting> setting = store.Load<StageSetting>("stages.json");

        ASSERT_TRUE(setting);
        ASSERT_EQ(setting->StageCount(), 2);
        // Reading a field through the reference shows that the stage file itself was loaded, not
        // just its path stored.
        EXPECT_EQ(setting->GetStageItem(0)->stageController->stageName, "Harbour");
        EXPECT_EQ(setting->GetStageItem(0)->tntLimit, 3);
        EXPECT_EQ(setting->GetStageItem(1)->GetID(), std::optional<std::string>("Stage02"));
        EXPECT_EQ(setting->GetStageItem(1)->tntLimit, 4);
    }
    std::filesystem::remove_all(root);
}

} // namespace
