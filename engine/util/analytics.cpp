/*
 * Gives event kinds their written names and passes gameplay reports from a scene to one
 * replaceable sink. `Of` finds the scene's system or adds it, `SetSink` swaps the sink and hands
 * back the old one, and `Report` forwards the event while a sink is set.
 */
#include "engine/util/analytics.hpp"

#include "engine/core/scene.hpp"

#include <utility>

namespace Engine {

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
    // Reached only by a value that is none of the enumerators, such as a cast integer, since each
    // case above returns.
    return "unknown";
}

Analytics& Analytics::Of(Scene& scene) {
    if (Analytics* analytics = scene.GetSystem<Analytics>()) {
        return *analytics;
    }
    return scene.AddSystem<Analytics>();
}

void Analytics::Report(const AnalyticsEvent& event) {
    // Hold a reference for the call, so a sink that replaces itself while reporting stays alive.
    if (const std::shared_ptr<AnalyticsSink> sink = _sink) {
        sink->Report(event);
    }
}

std::shared_ptr<AnalyticsSink> Analytics::SetSink(std::shared_ptr<AnalyticsSink> sink) {
    return std::exchange(_sink, std::move(sink));
}

} // namespace Engine
