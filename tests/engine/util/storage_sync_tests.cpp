/*
 * Checks when the platform is told that stored files changed. The fixture installs a counting
 * handler, and the tests then drive the settings store and the analytics writer through writes
 * that succeed, fail or do not happen. Only a change on disk may raise the count.
 */
#include "engine/core/log.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/settings_store.hpp"
#include "engine/util/storage_sync.hpp"
#include "temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>

namespace Engine {
namespace {

// Counts the writes the platform is told of, and puts back the handler it replaced.
class StorageSyncTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so told is already zero when the initialiser
    // of _previous installs the handler that counts into it.
    StorageSyncTest() : _previous(StorageSync::SetHandler([this] { ++told; })) {}
    // The handler holds a pointer to this fixture, so it must be replaced before the fixture is
    // gone.
    ~StorageSyncTest() override { StorageSync::SetHandler(std::move(_previous)); }

    // A data folder that cannot be made: its parent is a plain file.
    std::filesystem::path Unwritable() const {
        const auto file = folder.Path() / "a-file";
        std::ofstream(file) << "x";
        return file / "data";
    }

    testing::TempFolder folder;
    int told = 0;

private:
    std::function<void()> _previous;
};

TEST_F(StorageSyncTest, EverySettingsFlushThatWroteTheFileIsToldOnce) {
    SettingsStore store(folder.Path());
    EXPECT_EQ(told, 0) << "reading a missing file writes nothing";
    store.WriteInt("level", 2);
    EXPECT_EQ(told, 0) << "a value in memory is not written yet";
    ASSERT_TRUE(store.Flush());
    // Nothing changed since the first flush, but the file is written again, so this one counts
    // too.
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(told, 2);
}

TEST_F(StorageSyncTest, AFlushThatWritesNothingOrFailsIsNotTold) {
    LogCapture log;
    // Without a folder the store lives in memory: Flush succeeds but touches no file.
    SettingsStore memoryOnly;
    memoryOnly.WriteInt("level", 1);
    EXPECT_TRUE(memoryOnly.Flush());
    SettingsStore broken(Unwritable());
    broken.WriteInt("level", 1);
    EXPECT_FALSE(broken.Flush());
    EXPECT_EQ(told, 0);
}

TEST_F(StorageSyncTest, ACorruptSettingsFileKeptAsideIsTold) {
    LogCapture log;
    std::ofstream(folder.Path() / "settings.json") << "{\"level\": ";
    SettingsStore store(folder.Path());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "settings.json.corrupt"));
    EXPECT_EQ(told, 1) << "the file moved aside, so the stored copy must follow";
}

TEST_F(StorageSyncTest, EveryAnalyticsLineWrittenIsToldAndAFailedOneIsNot) {
    LogCapture log;
    JsonLinesAnalytics analytics(folder.Path());
    analytics.Report({AnalyticsEventKind::LevelStarted, "1", ""});
    analytics.Report({AnalyticsEventKind::LevelComplete, "1", ""});
    EXPECT_EQ(told, 2);
    JsonLinesAnalytics broken(Unwritable());
    broken.Report({AnalyticsEventKind::LevelStarted, "1", ""});
    // Still the two lines from the working writer; the failed report added nothing.
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace Engine
