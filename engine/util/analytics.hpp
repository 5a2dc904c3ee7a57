#pragma once

#include "engine/core/scene_system.hpp"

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

/// A scene's door to analytics, one of its systems: reports go to the scene's sink. Until one is set
/// they are dropped, so code and tests that do not care need not set anything up. Main thread only.
class Analytics final : public SceneSystem {
public:
    explicit Analytics(std::shared_ptr<AnalyticsSink> sink = nullptr) : _sink(std::move(sink)) {}

    /// The scene's analytics, added (without a sink) when it has none.
    static Analytics& Of(Scene& scene);

    /// Sends `event` to the sink.
    void Report(const AnalyticsEvent& event);
    /// Sets the sink (nullptr: drop reports) and returns the previous one.
    std::shared_ptr<AnalyticsSink> SetSink(std::shared_ptr<AnalyticsSink> sink);
    /// The sink, or nullptr.
    const std::shared_ptr<AnalyticsSink>& Sink() const { return _sink; }

private:
    std::shared_ptr<AnalyticsSink> _sink;
};

} // namespace Engine
