#pragma once

#include <string>

/// The level flow's analytics reports. Each writes one information line to the log (its fixed
/// text followed by the level) and reports one event to the analytics service; `level` is the stage
/// number the player sees. The reward reports carry the placement "Continue".
namespace LevelReports {

void Started(const std::string& level);
void Complete(const std::string& level);
void Failed(const std::string& level);
void Restart(const std::string& level);
void ContinueStarted(const std::string& level);
void ContinueRewardReceived(const std::string& level);

} // namespace LevelReports
