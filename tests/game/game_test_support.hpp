#pragma once

#include "engine/audio/audio_device.hpp"
#include "engine/core/log.hpp"
#include "engine/core/ref.hpp"
#include "engine/util/analytics.hpp"
#include "engine/util/memory_analytics.hpp"
#include "game/game_play_controller.hpp"
#include "game/game_session.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

/// Reaches the controller's private steps, for tests of single operations.
struct GamePlayControllerAccess {
    static void UpdateTime(GamePlayController& c, float time) { c.UpdateTime(time); }
    static void ShowResult(GamePlayController& c, GamePlayController::GameResult r) { c.ShowResult(r); }
    static void CheckPlaceEndResult(GamePlayController& c) { c.CheckPlaceEndResult(); }
    static void ExplosionAt(GamePlayController& c, glm::vec2 p) { c.ExplosionAt(p); }
};

/// One entry of a stage list written for a test: a stage file (relative to the assets folder) and
/// its charge allowance.
struct TestStage {
    std::string file;
    int tntLimit = 3;
};

/// Fixture stages, copied into the test's assets folder under stages/fixtures/.
namespace fixture {
inline const std::string oneBox = "stages/fixtures/one_box.json";
inline const std::string farBox = "stages/fixtures/far_box.json";
inline const std::string heavyBox = "stages/fixtures/heavy_box.json";
inline const std::string stayAtEdge = "stages/fixtures/stay_at_edge.json";
inline const std::string twoCharges = "stages/fixtures/two_charges.json";
inline const std::string splitGroup = "stages/fixtures/split_group.json";
inline const std::string fastGroup = "stages/fixtures/fast_group.json";
inline const std::string fiveGroups = "stages/fixtures/five_groups.json";
inline const std::string mixedTypes = "stages/fixtures/mixed_types.json";
inline const std::string noFreeGround = "stages/fixtures/no_free_ground.json";
} // namespace fixture

/// A game run on the real game scene, headless with real physics, in a folder of its own: a copy
/// of the shipped assets plus the fixture stages, a stage list of the test's choice, and a data
/// folder for the settings and analytics. Every frame it runs checks the registry invariant.
class GameTest : public ::testing::Test {
protected:
    static constexpr float fps = 60.0f;

    GameTest();
    ~GameTest() override;

    /// A seed whose first stage entry turns the stage by `quarterTurns` x 90 degrees.
    static std::uint64_t SeedForTurn(int quarterTurns);

    /// Starts the game on `stages` (empty: the shipped stage list) with `storedLevel` under "level"
    /// (none: the settings file as it is, none at first), seeded so the first stage is not turned
    /// unless `seed` is given. Starting again ends the running session first: a restart of the game.
    void Start(const std::vector<TestStage>& stages, std::optional<int> storedLevel = std::nullopt,
               std::optional<std::uint64_t> seed = std::nullopt);

    GameSession& Session() { return *_session; }
    GamePlayController& Controller() { return _session->Controller(); }
    Engine::Scene& GetScene() { return _session->GetScene(); }

    /// Runs `count` frames, checking the registry invariant after each.
    void Frames(int count);
    /// Runs frames until `done` holds (checked after each frame) or `maxFrames` ran; returns whether it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    /// Frames in `seconds` at the fixed rate.
    static int FramesIn(float seconds) { return static_cast<int>(seconds * fps + 0.5f); }

    /// The stage object on the first active object named `name`, or an empty Ref.
    Engine::Ref<StageObject> FindStageObject(const std::string& name);
    /// Holds the pointer over world point `world` during the next frame.
    void TapWorld(const glm::vec3& world);
    /// Holds the pointer over the centre of the named object during the next frame.
    void TapObject(const std::string& name);
    /// Clicks the named button before the next frame.
    void Click(const std::string& name);

    /// Total plays of the pooled explosion effects so far: one per explosion.
    std::uint32_t ExplosionCount();
    /// Analytics reports so far, as "kind level" strings ("level_started 1").
    std::vector<std::string> Reports() const;
    /// Info lines that start with "[Orvane Analytics]".
    std::vector<std::string> AnalyticsLines() const;
    /// The "level" stored in the data folder's settings file, or nothing when there is none.
    std::optional<int> StoredLevel() const;

    /// Set before `Start`: the game starts on its title, as for a player (tutorial included).
    bool startOnTitle = false;
    /// Set before `Start`: the sound goes to this device from the first frame.
    std::shared_ptr<Engine::AudioDevice> audio;

    std::filesystem::path root;
    std::filesystem::path assetsDir;
    std::filesystem::path dataDir;
    std::shared_ptr<Engine::MemoryAnalytics> analytics = std::make_shared<Engine::MemoryAnalytics>();
    Engine::LogCapture log;

private:
    std::unique_ptr<GameSession> _session;
};
