/*
 * Checks the path of an analytics event from a scene's Analytics system to its sink, and the text
 * that the JSON lines sink writes. A report goes to the sink the scene holds at that moment. The
 * file sink takes a folder and a clock function, so the tests hand it a fixed time and can compare
 * whole lines. Tests that touch files work in a temporary folder, while the routing test collects
 * events in memory.
 */
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/analytics.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/memory_analytics.hpp"
#include "temp_folder.hpp"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Engine {
namespace {

using namespace std::chrono_literals;

// Gives one JSON value per line. A blank or cut-off line makes parse throw, which fails the test,
// and a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// 2026-05-04T12:30:00.250Z
const std::chrono::system_clock::time_point fixedTime =
    std::chrono::sys_days(std::chrono::year(2026) / 5 / 4) + 12h + 30min + 250ms;

TEST(AnalyticsTest, EveryEventKindHasItsName) {
    struct Case {
        AnalyticsEventKind kind;
        const char* name;
    };
    for (const Case c :
         {Case{AnalyticsEventKind::LevelStarted, "level_started"},
          Case{AnalyticsEventKind::LevelComplete, "level_complete"},
          Case{AnalyticsEventKind::LevelFailed, "level_failed"},
          Case{AnalyticsEventKind::LevelRestart, "level_restart"},
          Case{AnalyticsEventKind::RewardVideoStarted, "reward_video_started"},
          Case{AnalyticsEventKind::RewardVideoRewardReceived, "reward_video_reward_received"}}) {
        // These names end up as the "event" value in the file, so changing one changes the
        // recorded format.
        EXPECT_EQ(AnalyticsEventKindName(c.kind), c.name);
    }
}

TEST(AnalyticsTest, TimestampsAreIsoUtcWithMilliseconds) {
    EXPECT_EQ(JsonLinesAnalytics::FormatTimestamp(fixedTime), "2026-05-04T12:30:00.250Z");
    EXPECT_EQ(JsonLinesAnalytics::FormatTimestamp(std::chrono::system_clock::time_point{}),
              "1970-01-01T00:00:00.000Z");
    // The last millisecond of a leap day, and one before the epoch: the calendar is the clock's.
    using namespace std::chrono;
    EXPECT_EQ(JsonLinesAnalytics::FormatTimestamp(sys_days{2028y / February / 29} + hours(23) + minutes(59) +
                                                  seconds(59) + milliseconds(999)),
              "2028-02-29T23:59:59.999Z");
    // One millisecond before zero has to round down to the previous second; cutting towards zero
    // would stay in 1970.
    EXPECT_EQ(JsonLinesAnalytics::FormatTimestamp(system_clock::time_point{} - milliseconds(1)),
              "1969-12-31T23:59:59.999Z");
}

TEST(AnalyticsTest, JsonLinesAppendOneObjectPerReport) {
    testing::TempFolder folder;
    const std::filesystem::path dataDir = folder.Path() / "data";
    // The test does not create "data", so the sink has to.
    JsonLinesAnalytics sink(dataDir, [] { return fixedTime; });
    sink.Report({AnalyticsEventKind::LevelStarted, "1", ""});
    sink.Report({AnalyticsEventKind::RewardVideoStarted, "1", "Continue"});
    // A second sink on the same file, as after a restart of the game, appends after the first.
    JsonLinesAnalytics(dataDir, [] {
        return fixedTime;
    }).Report({AnalyticsEventKind::RewardVideoRewardReceived, "12", "Continue"});

    // The first sink is still alive here, so its lines must have reached the file without waiting
    // for its destructor.
    const auto lines = ReadLines(dataDir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              nlohmann::json::parse(
                  R"({"timestamp": "2026-05-04T12:30:00.250Z", "event": "level_started", "level": "1"})"));
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"timestamp": "2026-05-04T12:30:00.250Z",
        "event": "reward_video_started", "level": "1", "placement": "Continue"})"));
    EXPECT_EQ(lines[2]["event"], "reward_video_reward_received");
    EXPECT_EQ(lines[2]["level"], "12");
    EXPECT_EQ(lines[2]["placement"], "Continue");
}

// Opening a FIFO to write waits for a reader: the game would stop at its first report.
TEST(AnalyticsTest, AnAnalyticsFileThatIsNoFileIsReportedAndNeverBlocks) {
    testing::TempFolder folder;
    // No process reads this FIFO, so a sink that opened it in blocking mode would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((folder.Path() / "analytics.jsonl").c_str(), 0644), 0);
    LogCapture log;
    JsonLinesAnalytics(folder.Path(), [] {
        return fixedTime;
    }).Report({AnalyticsEventKind::LevelStarted, "1", ""});
    ASSERT_EQ(log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Messages(LogLevel::Error)[0].find("analytics.jsonl"), std::string::npos);
}

TEST(AnalyticsTest, LevelEventsCarryNoPlacement) {
    const std::string line =
        JsonLinesAnalytics::FormatLine({AnalyticsEventKind::LevelFailed, "3", "ignored"}, fixedTime);
    // Compared as text, not as parsed JSON, which also fixes the member order and the lack of
    // spaces. The placement is dropped because of the event kind, even though it is filled in.
    EXPECT_EQ(line, R"({"timestamp":"2026-05-04T12:30:00.250Z","event":"level_failed","level":"3"})");
}

TEST(AnalyticsTest, ReportsGoToTheScenesOwnSinkAndAreDroppedWithoutOne) {
    Scene scene;
    Scene other;
    // No sink is set yet, so this event is lost, not kept for later: level "1" is absent from the
    // memory sink below.
    Analytics::Of(scene).Report({AnalyticsEventKind::LevelStarted, "1", ""});

    auto memory = std::make_shared<MemoryAnalytics>();
    auto otherMemory = std::make_shared<MemoryAnalytics>();
    Analytics::Of(scene).SetSink(memory);
    other.AddSystem<Analytics>(otherMemory);
    Analytics::Of(scene).Report({AnalyticsEventKind::LevelComplete, "2", ""});
    Analytics::Of(scene).Report({AnalyticsEventKind::RewardVideoStarted, "2", "Continue"});
    Analytics::Of(other).Report({AnalyticsEventKind::LevelFailed, "5", ""});
    EXPECT_EQ(memory->Events(),
              (std::vector<AnalyticsEvent>{{AnalyticsEventKind::LevelComplete, "2", ""},
                                           {AnalyticsEventKind::RewardVideoStarted, "2", "Continue"}}));
    EXPECT_EQ(otherMemory->Events(),
              (std::vector<AnalyticsEvent>{{AnalyticsEventKind::LevelFailed, "5", ""}}));
    // SetSink hands back the sink it replaces.
    EXPECT_EQ(Analytics::Of(scene).SetSink(nullptr), memory);
}

} // namespace
} // namespace Engine
