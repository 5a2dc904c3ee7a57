#pragma once

#include "engine/util/analytics.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

/// The default analytics sink: appends one JSON object per report, one per line, to
/// `DATA_DIR/analytics.jsonl`:
///
///     {"timestamp":"2026-05-04T12:30:00.250Z","event":"level_started","level":"1"}
///     {"timestamp":"2026-05-04T12:31:10.000Z","event":"reward_video_started","level":"1","placement":"Continue"}
///
/// `timestamp` is ISO-8601 UTC with milliseconds; `placement` appears only on the reward events.
/// Each line is written with a single append, so lines from earlier runs stay intact and a crash
/// loses at most the line being written. The folder is created at the first report. A failed
/// write is reported with an error line in the log and the report is dropped: analytics must
/// never stop the game. Cost per report: opening, appending to and closing the file.
class JsonLinesAnalytics final : public AnalyticsSink {
public:
    using ClockFunction = std::function<std::chrono::system_clock::time_point()>;

    /// The name of the file inside the data folder.
    static constexpr std::string_view fileName = "analytics.jsonl";

    /// Writes to `dataDir/analytics.jsonl`; `now` gives the timestamps (the system clock by default).
    explicit JsonLinesAnalytics(const std::filesystem::path& dataDir, ClockFunction now = {});

    void Report(const AnalyticsEvent& event) override;

    /// The line `Report` appends for `event` at `time`, without its newline.
    static std::string FormatLine(const AnalyticsEvent& event, std::chrono::system_clock::time_point time);
    /// `time` as ISO-8601 UTC with milliseconds, "2026-05-04T12:30:00.250Z".
    static std::string FormatTimestamp(std::chrono::system_clock::time_point time);

    const std::filesystem::path& FilePath() const { return _file; }

private:
    std::filesystem::path _file;
    ClockFunction _now;
};

} // namespace Engine
