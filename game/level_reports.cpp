/*
 * Turns each step of the level flow into a log line and an analytics event. The public functions
 * only choose the event kind, the log prefix and, for rewards, the placement; `Report` does the
 * delivery, so a change to how reports are sent belongs there. They keep no state and check no
 * order among themselves.
 */
#include "game/level_reports.hpp"

#include "engine/core/component.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/util/analytics.hpp"

namespace LevelReports {
namespace {

constexpr const char* continuePlacement = "Continue";

// The line is logged before the scene is looked up, so a component outside a scene still leaves a
// log entry but sends no event. The level is appended directly to `logText`, which is why the
// prefixes end in a space.
void Report(const Engine::Component& from, Engine::AnalyticsEventKind kind, const char* logText,
            const std::string& level, const char* placement = "") {
    Engine::SceneLog::Info(from, std::string(logText) + level);
    if (Engine::Scene* scene = from.GetScene()) {
        Engine::Analytics::Of(*scene).Report({kind, level, placement});
    }
}

} // namespace

void Started(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::LevelStarted, "[Orvane Analytics] Started. Level ", level);
}
void Complete(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::LevelComplete, "[Orvane Analytics] Complete. Level ", level);
}
void Failed(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::LevelFailed, "[Orvane Analytics] Failed. Level ", level);
}
void Restart(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::LevelRestart, "[Orvane Analytics] Restart. Level ", level);
}
void ContinueStarted(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::RewardVideoStarted, "[Orvane Analytics] Continue. Level ", level,
           continuePlacement);
}
void ContinueRewardReceived(const Engine::Component& from, const std::string& level) {
    Report(from, Engine::AnalyticsEventKind::RewardVideoRewardReceived,
           "[Orvane Analytics] Continue Success. Level ", level, continuePlacement);
}

} // namespace LevelReports
