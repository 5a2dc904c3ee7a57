/*
 * Loads data assets from JSON files through an asset store and checks what arrives: groups with
 * their records and empty slots, a type table with its icons and templates, and the error for a
 * bad type name. Expected records are often loaded by path from the same store, so equality also
 * shows that both routes lead to the same asset. The store belongs to the fixture, so each test
 * starts with a new one.
 */
#include "data/data_group.hpp"
#include "data/data_group_validation.hpp"
#include "data/queryable_data_extensions.hpp"
#include "data/stage_object_type_setting.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/template.hpp"
#include "engine/core/type_description.hpp"
#include "engine/graphics/sprite.hpp"
#include "tests/data/test_records.hpp"

#include <any>
#include <gtest/gtest.h>
#include <string>

namespace {

class DataLoadingTest : public ::testing::Test {
protected:
    Engine::AssetStore store{BW_DATA_TEST_ASSETS};
};

TEST_F(DataLoadingTest, ADataGroupLoadsItsRecordsAndEmptySlotsFromFiles) {
    const auto group = store.Load<DataGroup>("groups/fruit.json");
    EXPECT_EQ(group->GetID(), "Fruit");
    EXPECT_EQ(group->Description(), "Two records and an empty slot.");
    // The later checks index slots 0 to 2, so a wrong size has to end the test here.
    ASSERT_EQ(group->Data().size(), 3u);
    // Looking up by identifier and by position must agree. "Pear" sits in slot 2, after the empty
    // slot 1, which stays in place rather than being dropped.
    EXPECT_EQ((*group)["Pear"], (*group)[2]);
    EXPECT_FALSE((*group)[1]);
    EXPECT_TRUE(DataGroupValidation::DataHaveNull(*group));
    EXPECT_FALSE(DataGroupValidation::DataHaveRepeatId(*group));
    EXPECT_EQ(QueryableDataExtensions::QueryByID<NamedTestRecord>(*group, "Apple"),
              store.Load<NamedTestRecord>("records/apple.json"));
}

TEST_F(DataLoadingTest, GroupsShareTheRecordsTheyName) {
    const auto everything = store.Load<DataGroup>("groups/everything.json");
    EXPECT_EQ(everything->Name(), "Everything");
    EXPECT_EQ(QueryableDataExtensions::QueryByID<DataGroup>(*everything, "Fruit"),
              store.Load<DataGroup>("groups/fruit.json"));
    EXPECT_EQ((*everything)["Apple"], (*store.Load<DataGroup>("groups/fruit.json"))[0]);
}

TEST_F(DataLoadingTest, TheValidationQueriesAreOfferedAsDescribedMethods) {
    const auto group = store.Load<DataGroup>("groups/fruit.json");
    const auto& description = Engine::TypeRegistry::Get<DataGroup>();
    const auto repeat = description.FindMethod("dataHaveRepeatId");
    const auto null = description.FindMethod("dataHaveNull");
    ASSERT_TRUE(repeat);
    ASSERT_TRUE(null);
    // The result arrives as `std::any`, and the cast throws if the method returned anything but a
    // bool.
    EXPECT_FALSE(std::any_cast<bool>(repeat.method->Invoke(group.Get())));
    EXPECT_TRUE(std::any_cast<bool>(null.method->Invoke(group.Get())));
}

TEST_F(DataLoadingTest, AnObjectTypeTableLoadsTypesByNameAndByNumber) {
    const auto table = store.Load<StageObjectTypeSetting>("tables/object_types.json");
    ASSERT_EQ(table->Data().size(), 3u);
    const auto donut = table->Query(StageObjectTypeEnum::Foods_Donut);
    EXPECT_EQ(donut.icon, store.Load<Engine::Sprite>("icons/dot.png"));
    ASSERT_TRUE(donut.objectTemplate);
    EXPECT_EQ(donut.objectTemplate->Root().Name(), "Donut");
    EXPECT_FALSE(table->Query(StageObjectTypeEnum::Target).icon);
    // Number 0 has no type name, so the identifier falls back to its digits.
    EXPECT_EQ(table->Data()[2].GetID(), "0");
}

TEST_F(DataLoadingTest, AnObjectTypeTableSavesTypesByName) {
    const auto table = store.Load<StageObjectTypeSetting>("tables/object_types.json");
    const Engine::Json json = store.DataAssetToJson(*table);
    EXPECT_EQ(json.at("data").at(0).at("type"), "Foods_Donut");
    EXPECT_EQ(json.at("data").at(0).at("icon"), "icons/dot.png");
    EXPECT_EQ(json.at("data").at(2).at("type"), 0) << "a value without a name is written as its number";
}

TEST_F(DataLoadingTest, AnUnknownTypeNameIsRefusedWithTheFileAndTheLocation) {
    try {
        store.Load("tables/bad_type_name.json");
        // Reached only when loading does not throw. An exception of another type is not caught
        // below and fails the test too.
        FAIL() << "the file was accepted";
    } catch (const Engine::AssetError& error) {
        EXPECT_EQ(error.File(), "tables/bad_type_name.json");
        // The location reads from the root down: the "type" of element 0 of "data".
        EXPECT_EQ(error.Pointer(), "/data/0/type");
    }
}

} // namespace
