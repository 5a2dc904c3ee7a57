// The game killed at random moments while it saves its level: settings.json is always either
// absent or a whole, valid file holding a valid level (the old one or the new one), and what a
// killed save left behind is gone after the next start.
//
// Each run plays the stage the data folder holds (its shipped replay's taps, which win it) and
// presses the result panel's button, which saves the next level. Every other run is killed a
// random few microseconds after the game reports the win (the save follows that line); the others
// at a random moment of the whole run. BW_CRASH_RUNS sets the number of runs (make crash-test runs
// many more than CI); BW_CRASH_SEED the random seed.
#include "tests/app/program_run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stages of the shipped stage list, which the stored level wraps around.
const int stageCount = static_cast<int>(
    Json::parse(ReadText(fs::path(BW_SOURCE_DIR) / "assets/settings/stage_setting.json")).at("data").size());

int FromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// The level settings.json holds; nothing when the file is absent. A file that is there but is no
// whole settings object with a valid level fails the test.
std::optional<int> StoredLevel(const fs::path& data) {
    const fs::path file = data / "settings.json";
    if (!fs::exists(file)) {
        return std::nullopt;
    }
    const std::string text = ReadText(file);
    const Json json = Json::parse(text, nullptr, false);
    EXPECT_TRUE(json.is_object() && json.contains("level") && json["level"].is_number_integer())
        << "settings.json is not a whole settings file:\n"
        << text;
    const int level = json.value("level", -1);
    EXPECT_TRUE(level >= 0 && level < stageCount) << "no such level: " << text;
    return level;
}

// The game's command line that wins stage `level` and then presses the result panel's button.
std::vector<std::string> WinningRun(const fs::path& data, int level) {
    const fs::path assets = fs::path(BW_SOURCE_DIR) / "assets";
    const Json replay =
        Json::parse(ReadText(assets / "replays" / fmt::format("stage{:02d}.replay", level + 1)));
    const std::int64_t frames = replay["frames"];
    std::vector<std::string> arguments = {
        BW_GAME_PROGRAM, "--headless",
        "--data-dir",    data.string(),
        "--assets",      assets.string(),
        "--seed",        std::to_string(replay["seed"].get<std::uint64_t>()),
        "--frames",      std::to_string(frames + 90),
        "--click",       std::to_string(frames + 60) + ":RestartButton"};
    for (const Json& tap : replay["taps"]) {
        arguments.push_back("--tap");
        arguments.push_back(fmt::format("{}:{},{}+{}", tap["frame"].get<std::int64_t>(),
                                        tap["x"].get<double>(), tap["y"].get<double>(),
                                        tap["hold"].get<std::int64_t>()));
    }
    return arguments;
}

std::vector<std::string> TemporaryFiles(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().filename().string().rfind("settings.json.tmp.", 0) == 0) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

TEST(CrashSafety, SettingsStayWholeWhenTheGameIsKilledWhileSaving) {
    const int runs = FromEnvironment("BW_CRASH_RUNS", 24);
    const auto seed = static_cast<std::uint32_t>(FromEnvironment("BW_CRASH_SEED", 20240611));
    std::mt19937 random(seed);
    SCOPED_TRACE("BW_CRASH_SEED=" + std::to_string(seed));
    const fs::path data = fs::temp_directory_path() / ("bw-crash-safety-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);

    // One run to its end: the win is saved, and it shows how long a run takes.
    const auto started = std::chrono::steady_clock::now();
    const AppTest::ProgramRun whole = AppTest::Run(WinningRun(data, 0), 120s);
    const auto runTime = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(whole.status, 0) << whole.out << whole.err;
    ASSERT_EQ(StoredLevel(data), 1) << "the first stage was not won and saved:\n" << whole.out;

    int level = 1;
    int saved = 0;
    int killedDuringTheSave = 0;
    for (int run = 0; run < runs; ++run) {
        AppTest::RunningProgram game(WinningRun(data, level));
        if (run % 2 == 0) {
            std::string line;
            while (game.ReadLine(line, 60s) &&
                   line.find("[Orvane Analytics] Complete.") == std::string::npos) {
            }
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        } else {
            const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<std::int64_t>(0, microseconds)(random)));
        }
        game.Kill();
        game.Wait();
        const std::vector<std::string> left = TemporaryFiles(data);
        killedDuringTheSave +=
            std::count(left.begin(), left.end(), "settings.json.tmp." + std::to_string(game.Pid()));
        const std::optional<int> stored = StoredLevel(data);
        ASSERT_TRUE(stored.has_value()) << "settings.json vanished after run " << run;
        ASSERT_TRUE(*stored == level || *stored == (level + 1) % stageCount)
            << "run " << run << " on level " << level << " left level " << *stored;
        if (*stored != level) {
            ++saved;
            level = *stored;
        }
    }
    // A start removes what killed saves left; this one also plays on from where they got to.
    const AppTest::ProgramRun last = AppTest::Run(WinningRun(data, level), 120s);
    EXPECT_EQ(last.status, 0) << last.out << last.err;
    EXPECT_TRUE(TemporaryFiles(data).empty());
    EXPECT_EQ(StoredLevel(data), (level + 1) % stageCount);
    std::cout << fmt::format("{} runs killed: {} saved before the kill, {} killed inside a save\n", runs,
                             saved, killedDuringTheSave);
    fs::remove_all(data);
}

} // namespace
