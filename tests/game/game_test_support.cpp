/*
 * Builds a game in a temporary folder of its own and drives it frame by frame. The constructor
 * fills the folder, `Start` writes the stage list and stored level there and then creates the
 * session that uses them. The tap and click helpers only schedule input for the next frame number,
 * so nothing comes of them until `Frames` or `RunUntil` runs. `RunUntil` advances through
 * `Frames`, so the registry check applies to both. `Start` has to come before any helper that uses
 * the session or its controller.
 */
#include "game_test_support.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/util/random.hpp"
#include "engine/util/settings_store.hpp"

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() {
    return fs::path(BW_SOURCE_DIR);
}

fs::path FreshFolder() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs that run side by side apart, and the counter separates
    // the tests within one process. Ids can be used again, so a folder left by an earlier run is
    // removed first.
    const fs::path folder = fs::temp_directory_path() /
                            ("bw_game_tests_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

GameTest::GameTest() : root(FreshFolder()), assetsDir(root / "assets"), dataDir(root / "data") {
    // Tests work on a copy because `Start` overwrites the stage list, which must not change the
    // source tree.
    fs::copy(SourceDir() / "assets", assetsDir, fs::copy_options::recursive);
    fs::create_directories(assetsDir / "stages" / "fixtures");
    for (const auto& entry : fs::directory_iterator(SourceDir() / "tests" / "game" / "fixtures")) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            fs::copy_file(entry.path(), assetsDir / "stages" / "fixtures" / entry.path().filename());
        }
    }
    fs::create_directories(dataDir);
}

GameTest::~GameTest() {
    // The session goes first, while the folders it was given still exist. The error code overload
    // keeps a failed removal from throwing out of the destructor, which would end the program.
    _session.reset();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

std::uint64_t GameTest::SeedForTurn(int quarterTurns) {
    // Tries seeds from 1 upwards until the first draw equals the wanted turn, so the same turn
    // gives the same seed each time. A turn that `Range(0, 3)` cannot return would loop without
    // end.
    for (std::uint64_t seed = 1;; ++seed) {
        Engine::Random random(seed);
        if (random.Range(0, 3) == quarterTurns) {
            return seed;
        }
    }
}

void GameTest::Start(const std::vector<TestStage>& stages, std::optional<int> storedLevel,
                     std::optional<std::uint64_t> seed) {
    if (!stages.empty()) {
        nlohmann::json list = {
            {"type", "StageSetting"}, {"name", "TestStages"}, {"data", nlohmann::json::array()}};
        for (const auto& stage : stages) {
            list["data"].push_back({{"stageController", stage.file}, {"tntLimit", stage.tntLimit}});
        }
        // The temporary stream closes at the end of the statement, so the whole file is on hand
        // before the session is built.
        std::ofstream(assetsDir / "settings" / "stage_setting.json") << list.dump(2);
    }
    if (storedLevel) {
        // Replaces the whole settings file: whatever an earlier session stored besides the level
        // is gone. Without a stored level the file stays, so a second `Start` carries on from what
        // the first one saved.
        std::ofstream(dataDir / "settings.json") << nlohmann::json{{"level", *storedLevel}}.dump();
    }
    GameSessionOptions options;
    options.assetsDir = assetsDir;
    options.fps = fps;
    options.seed = seed ? *seed : SeedForTurn(0);
    options.settings = std::make_shared<Engine::SettingsStore>(dataDir);
    options.analytics = analytics;
    options.title = startOnTitle;
    // Assigning alone would build the new session while the old one is still alive; the reset ends
    // the old one first.
    _session.reset();
    _session = std::make_unique<GameSession>(options);
    if (audio) {
        Engine::AudioSystem::Of(_session->GetScene()).SetDevice(audio);
    }
    const std::string problem = Controller().RegistryProblem();
    ASSERT_TRUE(problem.empty()) << "after the start: " << problem;
}

void GameTest::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        _session->Frame();
        const std::string problem = Controller().RegistryProblem();
        ASSERT_TRUE(problem.empty()) << "after frame " << _session->FrameNumber() << ": " << problem;
    }
}

bool GameTest::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        Frames(1);
        // A failed assertion in `Frames` only returns from `Frames`, so the loop has to look for
        // it and stop.
        if (::testing::Test::HasFatalFailure()) {
            return false;
        }
        // The condition is first looked at after one frame, so one that already holds still costs
        // a frame, and a limit of 0 returns false.
        if (done()) {
            return true;
        }
    }
    return false;
}

Engine::Ref<StageObject> GameTest::FindStageObject(const std::string& name) {
    const auto object = GetScene().FindObject(name);
    return object ? object->Find<StageObject>() : Engine::Ref<StageObject>();
}

void GameTest::TapWorld(const glm::vec3& world) {
    // The world point is projected now, while the tap lands one frame later, so it aims at where
    // the point is on screen at the time of the call.
    const glm::vec3 screen = _session->WorldToScreen(world);
    _session->ScheduleTap(_session->FrameNumber() + 1, {screen.x, screen.y});
}

void GameTest::TapObject(const std::string& name) {
    _session->ScheduleTapAt(_session->FrameNumber() + 1, name);
}

void GameTest::Click(const std::string& name) {
    _session->ScheduleClick(_session->FrameNumber() + 1, name);
}

std::uint32_t GameTest::ExplosionCount() {
    std::uint32_t total = 0;
    for (const auto& effect : Controller().explosionList) {
        if (effect) {
            total += effect->PlayCount();
        }
    }
    return total;
}

std::vector<std::string> GameTest::Reports() const {
    std::vector<std::string> result;
    for (const auto& event : analytics->Events()) {
        std::string line = std::string(Engine::AnalyticsEventKindName(event.kind)) + " " + event.level;
        if (!event.placement.empty()) {
            line += " " + event.placement;
        }
        result.push_back(line);
    }
    return result;
}

std::vector<std::string> GameTest::AnalyticsLines() const {
    std::vector<std::string> result;
    for (const auto& message : log.Messages(Engine::LogLevel::Info)) {
        // `rfind` with position 0 matches only at the start of the line, so the tag further in
        // does not count.
        if (message.rfind("[Orvane Analytics]", 0) == 0) {
            result.push_back(message);
        }
    }
    return result;
}

std::optional<int> GameTest::StoredLevel() const {
    std::ifstream file(dataDir / "settings.json");
    if (!file) {
        return std::nullopt;
    }
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object and
    // so reads as no stored level.
    const auto json = nlohmann::json::parse(file, nullptr, false);
    if (!json.is_object() || !json.contains("level")) {
        return std::nullopt;
    }
    return json["level"].get<int>();
}
