/*
 * Checks the record lookup at two levels: by calling Author::QueryRecord on a table loaded through
 * an AssetStore, and by running the built tool's query command and reading its exit code and
 * output. Both levels agree on the rule that an identifier must match exactly one record, case
 * included; otherwise nothing is returned and one fixed error line is given. Tests that need a
 * faulty table edit a temporary copy, so the shipped assets stay as they are.
 */
#include "app/author/author_usage_error.hpp"
#include "app/author/record_query.hpp"
#include "data/queryable_data_extensions.hpp"
#include "engine/core/asset_store.hpp"
#include "engine/core/log.hpp"
#include "tests/app/author/author_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace AuthorTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

TEST(QueryRecord, FindsARecordThatIsAnAssetOfItsOwn) {
    Engine::AssetStore store(ShippedAssets());
    const auto group = store.Load<Engine::DataAsset>("samples/sample_group.json");

    const auto record = Author::QueryRecord(store, *group, "Cave");

    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["type"], "AreaData");
    // The record comes back as JSON in its written form: references to other assets are still path
    // strings, not the loaded monsters.
    EXPECT_EQ((*record)["monsterDatas"], Engine::Json::array({"samples/slime.json", "samples/bat.json"}));
}

TEST(QueryRecord, FindsAnEntryOfASettingsTableAsTheTableWritesIt) {
    Engine::AssetStore store(ShippedAssets());
    const auto stages = store.Load<Engine::DataAsset>("settings/stage_setting.json");

    const auto record = Author::QueryRecord(store, *stages, "Stage02");

    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)["stageController"], "stages/stage02.json#/Stage02:StageController");
}

TEST(QueryRecord, RepeatedIdentifierLogsTheErrorLineAndFindsNothing) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    Engine::Json group = ReadJson(assets / "samples/sample_group.json");
    // The group already lists a record named Bob, so this entry makes a second one. The edit has
    // to reach the disk before the store loads the group.
    group["data"].push_back("samples/greeting.json");
    WriteJson(assets / "samples/sample_group.json", group);
    Engine::AssetStore store(assets);
    const auto table = store.Load<Engine::DataAsset>("samples/sample_group.json");

    // Capturing starts after the load, so ElementsAre counts only what the query itself logs:
    // exactly one error.
    Engine::LogCapture log;
    EXPECT_FALSE(Author::QueryRecord(store, *table, "Bob").has_value());
    EXPECT_THAT(log.Messages(Engine::LogLevel::Error),
                ElementsAre(std::string(QueryableDataExtensions::queryByIdErrorLine)));
}

TEST(QueryRecord, RefusesARecordThatHoldsNoRecords) {
    Engine::AssetStore store(ShippedAssets());
    const auto area = store.Load<Engine::DataAsset>("samples/cave.json");
    // A record of the wrong kind is a usage error and throws, unlike a missing identifier, which
    // gives an empty optional.
    EXPECT_THROW(Author::QueryRecord(store, *area, "Slime"), Author::AuthorUsageError);
}

TEST(QueryRecord, ProgramPrintsTheRecordFound) {
    const ToolRun run = RunTool("query " + Quote(ShippedAssets() / "samples/sample_group.json") + " Bob");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("\"speaker\": \"Bob\""));
    EXPECT_THAT(run.output, HasSubstr("\"speakContent\": \"Hi\""));
}

TEST(QueryRecord, ProgramPrintsTheErrorLineForARepeatedIdentifier) {
    TempFolder folder;
    const fs::path assets = CopyShippedAssets(folder.Path());
    Engine::Json group = ReadJson(assets / "samples/sample_group.json");
    group["data"].push_back("samples/greeting.json");
    WriteJson(assets / "samples/sample_group.json", group);

    const ToolRun run = RunTool("query " + Quote(assets / "samples/sample_group.json") + " Bob");

    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string(QueryableDataExtensions::queryByIdErrorLine)));
    // Neither of the two matching records may be printed, not even the first.
    EXPECT_THAT(run.output, ::testing::Not(HasSubstr("speaker")));
}

TEST(QueryRecord, ProgramMissesAnIdentifierThatDiffersInCaseAndSaysWhereItLooked) {
    const fs::path table = ShippedAssets() / "settings/stage_object_type_setting.json";
    // The table spells this type Geometry_Box; a lookup that ignored case would find it and exit
    // with 0.
    const ToolRun run = RunTool("query " + Quote(table) + " geometry_box");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr(std::string(QueryableDataExtensions::queryByIdErrorLine)));
    EXPECT_THAT(run.output, HasSubstr("no record \"geometry_box\" in " + table.string()));
}

} // namespace
