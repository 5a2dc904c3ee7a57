#include "engine/util/analytics.hpp"

#include <utility>

namespace Engine {
namespace {

std::shared_ptr<AnalyticsSink>& InstalledSink() {
    static std::shared_ptr<AnalyticsSink> sink;
    return sink;
}

} // namespace

std::string_view AnalyticsEventKindName(AnalyticsEventKind kind) {
    switch (kind) {
    case AnalyticsEventKind::LevelStarted:
        return "level_started";
    case AnalyticsEventKind::LevelComplete:
        return "level_complete";
    case AnalyticsEventKind::LevelFailed:
        return "level_failed";
    case AnalyticsEventKind::LevelRestart:
        return "level_restart";
    case AnalyticsEventKind::RewardVideoStarted:
        return "reward_video_started";
    case AnalyticsEventKind::RewardVideoRewardReceived:
        return "reward_video_reward_received";
    }
    return "unknown";
}

void Analytics::Report(const AnalyticsEvent& event) {
    // Hold a reference for the call, so a sink that replaces itself while reporting stays alive.
    if (const std::shared_ptr<AnalyticsSink> sink = InstalledSink()) {
        sink->Report(event);
    }
}

std::shared_ptr<AnalyticsSink> Analytics::SetSink(std::shared_ptr<AnalyticsSink> sink) {
    return std::exchange(InstalledSink(), std::move(sink));
}

const std::shared_ptr<AnalyticsSink>& Analytics::Sink() {
    return InstalledSink();
}

} // namespace Engine
