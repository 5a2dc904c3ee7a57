#pragma once

#include <string>

namespace Engine {
class Component;
}

/// The level flow's analytics reports. Each writes one information line to the log (its fixed
/// text followed by the level) and reports one event to the analytics service, both of the scene of
/// `from` (the controller); `level` is the stage number the player sees. The reward reports carry the
/// placement "Continue".
namespace LevelReports {

void Started(const Engine::Component& from, const std::string& level);
void Complete(const Engine::Component& from, const std::string& level);
void Failed(const Engine::Component& from, const std::string& level);
void Restart(const Engine::Component& from, const std::string& level);
void ContinueStarted(const Engine::Component& from, const std::string& level);
void ContinueRewardReceived(const Engine::Component& from, const std::string& level);

} // namespace LevelReports
