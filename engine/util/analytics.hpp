#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine {

/// The gameplay milestones the game reports.
enum class AnalyticsEventKind {
    LevelStarted,
    LevelComplete,
    LevelFailed,
    LevelRestart,
    RewardVideoStarted,
    RewardVideoRewardReceived,
};

/// The name an event kind is written with: "level_started", "level_complete", "level_failed",
/// "level_restart", "reward_video_started", "reward_video_reward_received".
std::string_view AnalyticsEventKindName(AnalyticsEventKind kind);

/// One report.
struct AnalyticsEvent {
    AnalyticsEventKind kind = AnalyticsEventKind::LevelStarted;
    /// The level as the player sees it ("1" for the first stage).
    std::string level;
    /// Where a reward video was offered ("Continue"); empty for the level events.
    std::string placement;

    bool operator==(const AnalyticsEvent&) const = default;
};

/// Receives analytics reports. Called on the thread that reports (the main thread in the game).
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Report(const AnalyticsEvent& event) = 0;
};

/// The game's door to analytics: reports go to the installed sink. Until one is installed they
/// are dropped, so code and tests that do not care need not set anything up.
class Analytics {
public:
    /// Sends `event` to the installed sink.
    static void Report(const AnalyticsEvent& event);
    /// Installs `sink` (nullptr: drop reports) and returns the previous one. Main thread only.
    static std::shared_ptr<AnalyticsSink> SetSink(std::shared_ptr<AnalyticsSink> sink);
    /// The installed sink, or nullptr.
    static const std::shared_ptr<AnalyticsSink>& Sink();
};

} // namespace Engine
