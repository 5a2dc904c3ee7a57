#include "game/level_reports.hpp"

#include "engine/core/log.hpp"
#include "engine/util/analytics.hpp"

namespace LevelReports {
namespace {

constexpr const char* continuePlacement = "Continue";

void Report(Engine::AnalyticsEventKind kind, const char* logText, const std::string& level,
            const char* placement = "") {
    Engine::Log::Info(std::string(logText) + level);
    Engine::Analytics::Report({kind, level, placement});
}

} // namespace

void Started(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelStarted, "[Orvane Analytics] Started. Level ", level);
}
void Complete(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelComplete, "[Orvane Analytics] Complete. Level ", level);
}
void Failed(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelFailed, "[Orvane Analytics] Failed. Level ", level);
}
void Restart(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelRestart, "[Orvane Analytics] Restart. Level ", level);
}
void ContinueStarted(const std::string& level) {
    Report(Engine::AnalyticsEventKind::RewardVideoStarted, "[Orvane Analytics] Continue. Level ", level,
           continuePlacement);
}
void ContinueRewardReceived(const std::string& level) {
    Report(Engine::AnalyticsEventKind::RewardVideoRewardReceived,
           "[Orvane Analytics] Continue Success. Level ", level, continuePlacement);
}

} // namespace LevelReports
