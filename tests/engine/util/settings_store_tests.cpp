/*
 * Checks the settings store against real files in a folder made fresh for each test. The tests
 * write a good, broken or odd settings.json, build a store on the folder, and then compare three
 * things: the values it returns, the lines it logs and the files left on disk. Loading happens
 * while the store is constructed, so files and the log capture must be in place first. Values stay
 * in memory until Flush, and a second store on the same folder is the way to see what really
 * reached the disk. The last test covers stores bound to scenes.
 */
#include "engine/core/file_io.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/settings_store.hpp"
#include "temp_folder.hpp"
#include "tests/named_case.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Engine {
namespace {

// Gives an empty string when the file cannot be opened, so a missing file shows up as a text
// mismatch and not as an exception.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that is destroyed at the end of the statement, so the text is flushed
// and the file closed before a store reads it.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the stores created in a test body and is removed after them.
    testing::TempFolder folder;
    std::filesystem::path File() const { return folder.Path() / "settings.json"; }
};

TEST_F(SettingsStoreTest, AMissingFileGivesTheDefaults) {
    LogCapture log;
    SettingsStore store(folder.Path());
    EXPECT_EQ(store.ReadInt("level"), 0);
    EXPECT_EQ(store.ReadInt("level", 4), 4);
    EXPECT_FALSE(store.Contains("level"));
    // A missing file is the normal first start, so it must not log anything, unlike an unreadable
    // or corrupt one.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(SettingsStoreTest, ValuesWrittenSurviveARestartOfTheStore) {
    {
        // The inner block destroys the first store before the second is built, so the values can
        // only come from the file.
        SettingsStore store(folder.Path());
        store.WriteInt("level", 3);
        store.WriteInt("volume", -7);
        ASSERT_TRUE(store.Flush());
    }
    SettingsStore restarted(folder.Path());
    EXPECT_EQ(restarted.ReadInt("level"), 3);
    EXPECT_EQ(restarted.ReadInt("volume"), -7);
    // Comparing parsed JSON keeps the check independent of key order and whitespace.
    EXPECT_EQ(nlohmann::json::parse(ReadText(File())),
              nlohmann::json::parse(R"({"level": 3, "volume": -7})"));
}

TEST_F(SettingsStoreTest, AValueIsOnlyOnTheDeviceAfterAFlush) {
    SettingsStore store(folder.Path());
    store.WriteInt("level", 2);
    EXPECT_EQ(store.ReadInt("level"), 2);
    EXPECT_FALSE(std::filesystem::exists(File()));
    // The fallback -1 differs from both the pending 2 and the usual default 0, so it shows that
    // the new store found no value at all.
    EXPECT_EQ(SettingsStore(folder.Path()).ReadInt("level", -1), -1);
}

TEST_F(SettingsStoreTest, ItReadsTheFileFormatOfTheGame) {
    WriteText(File(), R"({"level": 3})");
    EXPECT_EQ(SettingsStore(folder.Path()).ReadInt("level"), 3);
}

TEST_F(SettingsStoreTest, FlushCreatesTheFolderAndLeavesNoTemporaryFile) {
    // Neither level exists yet, so Flush has to create both.
    const std::filesystem::path nested = folder.Path() / "a" / "b";
    SettingsStore store(nested);
    store.WriteInt("level", 1);
    ASSERT_TRUE(store.Flush());
    // The first flush creates the file and the second replaces it; both paths must clean up their
    // temporary file.
    store.WriteInt("level", 2);
    ASSERT_TRUE(store.Flush());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nested)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
    EXPECT_EQ(SettingsStore(nested).ReadInt("level"), 2);
}

TEST_F(SettingsStoreTest, AFailedFlushKeepsTheOldFileAndReportsOneError) {
    {
        SettingsStore store(folder.Path());
        store.WriteInt("level", 1);
        ASSERT_TRUE(store.Flush());
    }
    // A folder where the temporary file should go makes the write fail.
    std::filesystem::create_directory(TemporaryFileFor(File()));
    // Starts after the good flush and the blocking folder, so the count of one covers only the
    // store below.
    LogCapture log;
    SettingsStore store(folder.Path());
    store.WriteInt("level", 5);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    // The failed flush leaves 5 in memory while the disk keeps 1, so a later flush still has the
    // value to write.
    EXPECT_EQ(store.ReadInt("level"), 5);
    EXPECT_EQ(SettingsStore(folder.Path()).ReadInt("level"), 1);
}

// The base supplies the case name, which comes first in the braces of each entry below.
struct CorruptCase : BwTesting::NamedCase {
    const char* text;
};

class CorruptSettingsTest : public ::testing::TestWithParam<CorruptCase> {
protected:
    testing::TempFolder folder;
};

TEST_P(CorruptSettingsTest, GivesDefaultsOneErrorLineAndKeepsTheFileAside) {
    const std::filesystem::path file = folder.Path() / "settings.json";
    WriteText(file, GetParam().text);
    LogCapture log;
    SettingsStore store(folder.Path());

    EXPECT_EQ(store.ReadInt("level"), 0);
    EXPECT_EQ(store.ReadInt("level", 9), 9);
    // Two reads were made above, yet one line is expected: the error belongs to loading and is not
    // repeated for each lookup.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].message.find("settings.json"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ReadText(folder.Path() / "settings.json.corrupt"), GetParam().text);

    // The next flush writes a fresh file and leaves the kept copy alone.
    store.WriteInt("level", 1);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(SettingsStore(folder.Path()).ReadInt("level"), 1);
    EXPECT_EQ(ReadText(folder.Path() / "settings.json.corrupt"), GetParam().text);
}

// One bad value condemns the whole file. The first text lacks its closing brace, and [3] is valid
// JSON but no object. 4294967296 is 2^32 and would wrap to 0 in 32 bits; -2147483649 is one below
// the smallest 32-bit integer, -2147483648.
const CorruptCase corruptCases[] = {
    {"NotJson", "{\"level\": 3"},
    {"Empty", ""},
    {"NotAnObject", "[3]"},
    {"AFloatValue", R"({"level": 3.5})"},
    {"AStringValue", R"({"level": "3"})"},
    {"ABooleanValue", R"({"level": true})"},
    {"BeyondThirtyTwoBits", R"({"level": 4294967296})"},
    {"BelowThirtyTwoBits", R"({"level": -2147483649})"},
};

// GoogleTest appends this name to the test name after a slash, and TempFolder turns that slash
// into an underscore to get a single folder name.
INSTANTIATE_TEST_SUITE_P(Files, CorruptSettingsTest, ::testing::ValuesIn(corruptCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

TEST_F(SettingsStoreTest, ACorruptFileWhoseAsideNameIsTakenGoesToTheNextFreeName) {
    WriteText(File(), "{broken");
    // A folder occupies the first name and a file the second, and both count as taken, so the
    // broken file must end up under the suffix .2.
    std::filesystem::create_directory(folder.Path() / "settings.json.corrupt");
    WriteText(folder.Path() / "settings.json.corrupt.1", "older");
    LogCapture log;
    SettingsStore store(folder.Path());
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Error)[0].find("settings.json.corrupt.2"), std::string::npos);
    EXPECT_EQ(ReadText(folder.Path() / "settings.json.corrupt.2"), "{broken");
    EXPECT_EQ(ReadText(folder.Path() / "settings.json.corrupt.1"), "older") << "nothing is replaced";
    store.WriteInt("level", 2);
    ASSERT_TRUE(store.Flush());
    EXPECT_EQ(ReadText(folder.Path() / "settings.json.corrupt.2"), "{broken");
}

TEST_F(SettingsStoreTest, ACorruptFileThatCannotBeKeptAsideIsNeverSavedOver) {
    WriteText(File(), "{broken");
    std::filesystem::create_directory(folder.Path() / "settings.json.corrupt");
    // The plain name and the suffixes 1 to 99 make 100 taken names, after which the store gives up
    // looking.
    for (int i = 1; i < 100; ++i) {
        std::filesystem::create_directory(folder.Path() / ("settings.json.corrupt." + std::to_string(i)));
    }
    LogCapture log;
    SettingsStore store(folder.Path());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(store.ReadInt("level", 7), 7);
    store.WriteInt("level", 2);
    // With no copy kept aside, a save would destroy the only original, so the flush refuses and
    // logs a second error.
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 2u);
    EXPECT_EQ(ReadText(File()), "{broken");
}

TEST_F(SettingsStoreTest, AFileFarLargerThanSettingsIsKeptAsideAsCorrupt) {
    // 2 << 20 is 2097152 spaces. The text is still valid JSON with level 1, so reading 0 shows
    // that size alone rejects it.
    WriteText(File(), "{\"level\": 1" + std::string(2 << 20, ' ') + "}");
    LogCapture log;
    SettingsStore store(folder.Path());
    EXPECT_EQ(store.ReadInt("level"), 0);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "settings.json.corrupt"));
}

// Opening a FIFO for reading waits for a writer; a device may never end. Either would hang the
// game at start: such a file is unreadable, and left where it is.
TEST_F(SettingsStoreTest, ASettingsFileThatIsNotARegularFileIsUnreadableAndNeverBlocks) {
    for (const bool fifo : {true, false}) {
        // Clears the FIFO left by the first pass. For a symbolic link, remove deletes the link and
        // not its target.
        std::filesystem::remove(File());
        if (fifo) {
            ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", File());
        }
        LogCapture log;
        SettingsStore store(folder.Path());
        EXPECT_EQ(store.ReadInt("level", 3), 3);
        ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Messages(LogLevel::Error)[0].find("not a regular file"), std::string::npos);
        store.WriteInt("level", 1);
        EXPECT_FALSE(store.Flush()) << "a save never replaces what is not a file of ours";
        // is_regular_file follows links, so this would turn true if the flush had put a normal
        // file in place of either one.
        EXPECT_FALSE(std::filesystem::is_regular_file(File()));
    }
}

TEST_F(SettingsStoreTest, TemporaryFilesOfKilledSavesAreRemovedAtStart) {
    // A child that has exited and been waited for provides a process id that no longer belongs to
    // a running process.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and destructors that the child shares with the test process,
    // including the removal of the folder.
    if (child == 0) {
        ::_exit(0);
    }
    // fork returns -1 on failure, and waiting for -1 would mean any child, so the test stops here
    // first.
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const auto temporary = [&](const std::string& suffix) {
        return folder.Path() / ("settings.json.tmp." + suffix);
    };
    WriteText(temporary(std::to_string(child)), "{\"level\": 4");
    // The parent is certain to be another process that is still running, so its file may be a save
    // in progress.
    WriteText(temporary(std::to_string(::getppid())), "{}");
    WriteText(temporary("notes"), "mine");
    WriteText(File(), R"({"level": 3})");
    SettingsStore store(folder.Path());
    EXPECT_EQ(store.ReadInt("level"), 3);
    EXPECT_FALSE(std::filesystem::exists(temporary(std::to_string(child)))) << "its process is gone";
    EXPECT_TRUE(std::filesystem::exists(temporary(std::to_string(::getppid())))) << "its process runs";
    EXPECT_TRUE(std::filesystem::exists(temporary("notes"))) << "not a name of ours";
}

TEST(SceneSettingsTest, EachSceneHasItsOwnStoreInMemoryUntilOneIsGiven) {
    testing::TempFolder folder;
    Scene first;
    Scene second;
    SettingsStore::Of(first).WriteInt("level", 4);
    // A store without a file has nothing to write, and Flush reports that as success.
    EXPECT_TRUE(SettingsStore::Of(first).Flush());
    EXPECT_TRUE(SettingsStore::Of(first).FilePath().empty());
    EXPECT_FALSE(SettingsStore::Of(second).Contains("level")) << "scenes share no store";

    auto given = std::make_shared<SettingsStore>(folder.Path());
    SettingsStore::Use(second, given);
    // The scene hands out the very object it was given, not a copy, and the first scene keeps its
    // own store and value.
    EXPECT_EQ(&SettingsStore::Of(second), given.get());
    EXPECT_EQ(SettingsStore::Of(first).ReadInt("level"), 4);
}

} // namespace
} // namespace Engine
