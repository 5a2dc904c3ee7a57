/*
 * Checks the making of asset files from a menu path, by calling NewAsset::Create and through the
 * tool's `new` command. The file name depends on what the target folder already holds, so each
 * test that creates or refuses a file starts with an empty folder of its own.
 */
#include "app/author/author_usage_error.hpp"
#include "app/author/new_asset.hpp"
#include "data/data_group.hpp"
#include "engine/core/asset_store.hpp"
#include "tests/app/author/author_test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace AuthorTest;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

TEST(NewAsset, MenuListsTheDataGroupEntry) {
    EXPECT_THAT(Author::NewAsset::MenuPaths(), Contains("Data/Data Group"));
}

// The first file has no number and counting starts at 1. The menu path contains a space, so it is
// quoted to reach the tool as one argument.
TEST(NewAsset, DataGroupTwiceMakesTwoNumberedFiles) {
    TempFolder folder;
    const ToolRun first = RunTool("new 'Data/Data Group' " + Quote(folder.Path()));
    const ToolRun second = RunTool("new 'Data/Data Group' " + Quote(folder.Path()));

    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_THAT(first.output, HasSubstr("DataGroup.json"));
    EXPECT_THAT(second.output, HasSubstr("DataGroup 1.json"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "DataGroup.json"));
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "DataGroup 1.json"));
}

// With no folder argument, the working folder given to RunTool decides where the file goes.
TEST(NewAsset, DataGroupIsMadeInTheWorkingFolderByDefault) {
    TempFolder folder;
    const ToolRun run = RunTool("new 'Data/Data Group'", folder.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "DataGroup.json"));
}

// The store is rooted at the folder, so it takes the bare file name. The file stores no `name`, so
// the loaded group's name can only come from that file name.
TEST(NewAsset, NewDataGroupLoadsAsAnEmptyGroupNamedAfterItsFile) {
    TempFolder folder;
    const fs::path made = Author::NewAsset::Create("Data/Data Group", folder.Path());

    Engine::AssetStore store(folder.Path());
    const auto group = store.Load<DataGroup>(made.filename().string());
    EXPECT_EQ(group->Name(), "DataGroup");
    EXPECT_TRUE(group->Data().empty());
    EXPECT_FALSE(ReadJson(made).contains("name"));
}

// With the plain name and 2 taken, the first call fills the gap at 1 and the second skips to 3.
TEST(NewAsset, TakesTheFirstFreeNumberAndNeverOverwrites) {
    TempFolder folder;
    WriteText(folder.Path() / "DataGroup.json", "mine");
    WriteText(folder.Path() / "DataGroup 2.json", "mine too");

    const fs::path first = Author::NewAsset::Create("Data/Data Group", folder.Path());
    const fs::path second = Author::NewAsset::Create("Data/Data Group", folder.Path());

    EXPECT_EQ(first.filename(), "DataGroup 1.json");
    EXPECT_EQ(second.filename(), "DataGroup 3.json");
    EXPECT_EQ(ReadText(folder.Path() / "DataGroup.json"), "mine");
    EXPECT_EQ(ReadText(folder.Path() / "DataGroup 2.json"), "mine too");
}

TEST(NewAsset, LeavesNoTemporaryFileBehind) {
    TempFolder folder;
    Author::NewAsset::Create("Data/Data Group", folder.Path());
    int files = 0;
    // Counts every entry, so a leftover under whatever name fails the test.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.Path())) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(NewAsset, UnknownMenuPathIsRefusedWithTheKnownOnes) {
    TempFolder folder;
    try {
        Author::NewAsset::Create("Data/Nothing", folder.Path());
        // Reached only when Create returns; an exception of another type escapes the handler and
        // fails the test too.
        FAIL() << "expected AuthorUsageError";
    } catch (const Author::AuthorUsageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("Data/Nothing"));
        EXPECT_THAT(error.what(), HasSubstr("Data/Data Group"));
    }
}

TEST(NewAsset, ProgramExitsTwoForAnUnknownMenuPath) {
    TempFolder folder;
    const ToolRun run = RunTool("new 'Data/Nothing' " + Quote(folder.Path()));
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_THAT(run.output, HasSubstr("Data/Data Group"));
    // The refusal must come before a file is made.
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

} // namespace
