/*
 * Proves that game sessions in one process share no state. A ReplayRun gives a shipped replay its
 * own data folder, log, settings and analytics, and records object positions after every frame.
 * One run is played alone as the reference, then repeated in alternation with a different stage,
 * and the positions, log lines and files of both must agree exactly. The last checks cover finding
 * a controller with and without a scene.
 */
#include "engine/core/log.hpp"
#include "engine/util/json_lines_analytics.hpp"
#include "engine/util/settings_store.hpp"
#include "game/replay.hpp"
#include "game_test_support.hpp"
#include "stage/stage_object.hpp"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

using Result = GamePlayController::GameResult;

// Reads the file byte for byte. One that cannot be opened reads as an empty string and raises no
// error.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CollectingLog final : public Engine::LogSink {
public:
    // The text is copied because a string_view is not sure to outlive the call. The level is
    // dropped, so comparisons see messages and their order only.
    void Write(Engine::LogLevel, std::string_view message) override { lines.emplace_back(message); }
    std::vector<std::string> lines;
};

/// One shipped replay played in a session of its own data folder, then restarted after the win so that
/// the next level is stored there.
struct ReplayRun {
    Replay replay;
    fs::path dataDir;
    std::shared_ptr<CollectingLog> log = std::make_shared<CollectingLog>();
    std::unique_ptr<GameSession> session;

    ReplayRun(const std::string& replayFile, const fs::path& assetsDir, fs::path data)
        : replay(LoadReplay(fs::path(BW_SOURCE_DIR) / "assets" / "replays" / replayFile)),
          dataDir(std::move(data)) {
        fs::create_directories(dataDir);
        GameSessionOptions options = ReplaySessionOptions(replay, assetsDir);
        options.settings = std::make_shared<Engine::SettingsStore>(dataDir);
        // Stored before the session is built, so the session starts with it in place. The stage
        // index counts from 0: "stage07.replay" stores 6 here, and winning and restarting turns it
        // into the 7 checked at the end.
        options.settings->WriteInt("level", replay.stage);
        // A constant clock makes the reports of two runs comparable as whole files; real times
        // would differ on every line.
        const auto fixedTime = [] {
            return std::chrono::system_clock::time_point(std::chrono::hours(500000));
        };
        options.analytics = std::make_shared<Engine::JsonLinesAnalytics>(dataDir, fixedTime);
        options.log = log;
        session = std::make_unique<GameSession>(options);
        ScheduleReplay(replay, *session);
        // One frame after the recording ends, so the win can be read before the restart replaces
        // it.
        session->ScheduleClick(replay.frames + 1, "RestartButton");
    }

    // True once the frame of the restart click has run. For a replay of 300 frames the number has
    // to reach 301, not 300.
    bool Done() const { return session->FrameNumber() > replay.frames; }

    void Frame() {
        session->Frame();
        // Positions go into one flat list with no frame marks, so two runs match only if they also
        // have the same number of objects at each frame, in the same order.
        for (const auto& so : session->GetScene().FindComponents<StageObject>(true)) {
            poses.push_back(so->GetTransform().Position());
        }
        // The last recorded frame is the only moment to take the result: the next frame restarts
        // the game. If that frame is never reached, the result stays None.
        if (session->FrameNumber() == replay.frames) {
            result = session->Controller().gameResult;
        }
    }

    Result result = Result::None;
    // Where every stage object stood after every frame.
    std::vector<glm::vec3> poses;
};

using SessionIsolationTest = GameTest;

TEST_F(SessionIsolationTest, TwoSessionsSideBySideTouchNeitherTheOthersFilesNorItsRandomNumbers) {
    ReplayRun alone("stage07.replay", assetsDir, root / "alone");
    while (!alone.Done()) {
        alone.Frame();
    }
    // The reference run has to win, or the comparisons below would rest on a run that never stored
    // a next level.
    ASSERT_EQ(alone.result, Result::Win);

    // The same run again, frame by frame beside another session that plays another stage with the same
    // seed: a shared generator (its people and fuses draw numbers every few frames), settings store,
    // sink or controller slot would change one of them.
    ReplayRun first("stage07.replay", assetsDir, root / "first");
    ReplayRun second("stage02.replay", assetsDir, root / "second");
    // The two replays may differ in length, so each stops by itself while the other goes on.
    // Alternating single frames makes any shared state change hands as often as possible.
    while (!first.Done() || !second.Done()) {
        if (!first.Done()) {
            first.Frame();
        }
        if (!second.Done()) {
            second.Frame();
        }
    }

    EXPECT_EQ(first.result, Result::Win);
    EXPECT_EQ(second.result, Result::Win);
    EXPECT_EQ(first.poses, alone.poses) << "every stage object moves as it moved when played alone";
    EXPECT_EQ(first.log->lines, alone.log->lines);
    EXPECT_EQ(ReadFile(first.dataDir / "settings.json"), ReadFile(alone.dataDir / "settings.json"));
    EXPECT_EQ(ReadFile(first.dataDir / "analytics.jsonl"), ReadFile(alone.dataDir / "analytics.jsonl"));
    EXPECT_EQ(nlohmann::json::parse(ReadFile(first.dataDir / "settings.json"))["level"], 7);
    EXPECT_EQ(nlohmann::json::parse(ReadFile(second.dataDir / "settings.json"))["level"], 2);
    EXPECT_EQ(ReadFile(second.dataDir / "analytics.jsonl").find("\"level\":\"7\""), std::string::npos)
        << "the second session's reports name its own levels only";
    // The search text spans two fields, so it also depends on the order in which a report writes
    // them.
    EXPECT_NE(ReadFile(second.dataDir / "analytics.jsonl").find("\"level_complete\",\"level\":\"2\""),
              std::string::npos);
    // The scene look-up returns the interface, so it is cast to the concrete type before the two
    // addresses are compared.
    EXPECT_EQ(&first.session->Controller(),
              static_cast<GamePlayController*>(IGamePlayController::Of(first.session->GetScene())));
    EXPECT_EQ(GamePlayController::Instance(), nullptr)
        << "with two controllers in play the look-up without a scene names neither";
}

TEST_F(SessionIsolationTest, TheLookUpWithoutASceneNamesTheOneControllerInPlay) {
    ReplayRun only("stage02.replay", assetsDir, root / "only");
    EXPECT_EQ(GamePlayController::Instance(), &only.session->Controller());
    // Destroys the session while the rest of the run lives on, so the controller must have
    // withdrawn itself from the look-up.
    only.session.reset();
    EXPECT_EQ(GamePlayController::Instance(), nullptr) << "it never dangles";
}

} // namespace
