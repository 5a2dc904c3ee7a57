/*
 * Checks how a run is saved, loaded, refused and played back. The ReplayFile cases write replay
 * text into the fixture's root folder and read it back, expecting either equal fields or a
 * ReplayError that names the file and the place at fault. Playback is then tested twice over: one
 * generated stage is run two times and compared position by position, and the shipped replays are
 * played against the shipped assets. The shipped files are found by listing their folder, and
 * their sorted order must match the order of the stage list.
 */
#include "engine/core/scene_object.hpp"
#include "game/replay.hpp"
#include "game_test_support.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_setting.hpp"

#include <cctype>
#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = GamePlayController::GameResult;

// BW_SOURCE_DIR is a macro from the build, so shipped assets are read from the source tree and not
// from the assetsDir that the fixture's generated stages use.
fs::path SourceDir() {
    return fs::path(BW_SOURCE_DIR);
}

// Returns bare file names, which callers join to the replay folder again. ValuesIn calls this
// while tests are being registered, so a missing folder throws before a single case has run.
std::vector<std::string> ShippedReplays() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(SourceDir() / "assets" / "replays")) {
        if (entry.path().extension() == ".replay") {
            files.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified, and the position in this list is later compared with the
    // stage index. Text order equals number order only while the numbers are zero-padded:
    // "stage02" sorts before "stage10", but "stage2" would not.
    std::sort(files.begin(), files.end());
    return files;
}

/// Writes the stage list of the test's assets folder.
void WriteStageList(const fs::path& assetsDir, const std::vector<TestStage>& stages) {
    // Braced pairs whose first element is a string become the keys of a JSON object; the empty
    // array must be spelled out so that "data" is an array even when no stages are given.
    nlohmann::json list = {
        {"type", "StageSetting"}, {"name", "TestStages"}, {"data", nlohmann::json::array()}};
    for (const auto& stage : stages) {
        list["data"].push_back({{"stageController", stage.file}, {"tntLimit", stage.tntLimit}});
    }
    // The unnamed stream is closed at the end of this statement, so the list is on disk before a
    // session reads it. The settings folder has to exist already, since ofstream does not create
    // folders.
    std::ofstream(assetsDir / "settings" / "stage_setting.json") << list.dump(2);
}

class ReplayFile : public GameTest {
protected:
    // Every call overwrites the same file, so one test can feed many texts in turn. The name
    // matters: the refusal test looks for "replay.json" in the error message.
    fs::path Write(const std::string& text) {
        const fs::path file = root / "replay.json";
        std::ofstream(file) << text;
        return file;
    }
};

TEST_F(ReplayFile, SavedAndLoadedGivesBackTheSameRun) {
    Replay replay;
    replay.seed = 42;
    replay.stage = 3;
    replay.stageName = "Chain Reaction";
    // Differs from the 60 that a file without "fps" loads as, so a frame rate lost in saving would
    // be noticed.
    replay.fps = 30.0f;
    replay.screenSize = {480.0f, 800.0f};
    replay.frames = 321;
    // A tap is its frame, its screen position and the frames it is held: the second one starts at
    // frame 35 and lasts 6. The fractions .5 and .25 are exact in binary, which lets the
    // comparison below be exact too.
    replay.taps = {{20, {360.5f, 700.25f}, 1}, {35, {12.0f, 40.0f}, 6}};
    replay.clicks = {{200, "RestartButton"}};
    replay.result = Result::Win;
    SaveReplay(replay, root / "saved.json");
    const Replay loaded = LoadReplay(root / "saved.json");
    EXPECT_EQ(loaded.seed, 42u);
    EXPECT_EQ(loaded.stage, 3);
    EXPECT_EQ(loaded.stageName, "Chain Reaction");
    EXPECT_EQ(loaded.fps, 30.0f);
    EXPECT_EQ(loaded.screenSize, glm::vec2(480.0f, 800.0f));
    EXPECT_EQ(loaded.frames, 321);
    EXPECT_EQ(loaded.taps, replay.taps);
    EXPECT_EQ(loaded.clicks, replay.clicks);
    EXPECT_EQ(loaded.result, Result::Win);
}

TEST_F(ReplayFile, WithoutAResultOrInputIsStillARun) {
    // Seed, stage and frames are enough for a run. A missing result loads as an empty optional, so
    // "not recorded" stays distinct from the result None.
    const Replay loaded = LoadReplay(Write(R"({"seed": 1, "stage": 0, "frames": 10})"));
    EXPECT_FALSE(loaded.result.has_value());
    EXPECT_TRUE(loaded.taps.empty());
    EXPECT_EQ(loaded.fps, 60.0f);
}

// After the text that is no JSON, each case breaks one rule in an otherwise valid replay: no seed,
// zero frames, a negative stage, an unknown result, a tap on frame 0 (frames count from 1), a tap
// without y, and a negative hold.
TEST_F(ReplayFile, ThatIsMalformedIsRefusedWithItsName) {
    for (const std::string text : {
             "not json",
             R"({"stage": 0, "frames": 10})",
             R"({"seed": 1, "stage": 0, "frames": 0})",
             R"({"seed": 1, "stage": -1, "frames": 10})",
             R"({"seed": 1, "stage": 0, "frames": 10, "result": "Draw"})",
             R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 0, "x": 1, "y": 2}]})",
             R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 3, "x": 1}]})",
             R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 3, "x": 1, "y": 2, "hold": -1}]})",
         }) {
        // Caught by hand because the message is checked as well as the type. An exception of
        // another type, such as one from the JSON library, would leave the loop and fail the test.
        try {
            LoadReplay(Write(text));
            ADD_FAILURE() << "accepted: " << text;
        } catch (const ReplayError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("replay.json")) << text;
        }
    }
    EXPECT_THROW(LoadReplay(root / "missing.json"), ReplayError);
}

// Numbers that would overflow where they are used, or make the program allocate without bound,
// are refused where they enter, with the place that holds them.
TEST_F(ReplayFile, NumbersOutsideTheirRangeAreRefusedWithTheirPlace) {
    // Each text is paired with a part of the expected message, where the place is a path into the
    // JSON: "/taps/0/x" is the x of the first tap. Some values fit JSON but not their target, such
    // as 1e39, which is beyond a float's largest value of about 3.4e38. 1e999 does not even fit a
    // double, so it fails in parsing and has no path.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"seed": 1, "stage": 2147483647, "frames": 10})", "at /stage: expected a whole number from 0"},
        {R"({"seed": -1, "stage": 0, "frames": 10})",
         "at /seed: expected a whole number from 0 to 18446744073709551615"},
        {R"({"seed": 1.5, "stage": 0, "frames": 10})", "at /seed"},
        {R"({"seed": 1, "stage": 0, "frames": 1e15})",
         "at /frames: expected a whole number from 1 to 100000000"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "fps": 0})", "at /fps"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "size": [720, 1e39]})", "at /size/1"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 9223372036854775807, "x": 1, "y": 1}]})",
         "at /taps/0/frame"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 5, "x": 1, "y": 1, "hold": 9223372036854775800}]})",
         "at /taps/0/hold"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "taps": [{"frame": 5, "x": 1e300, "y": 1}]})",
         "at /taps/0/x"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "clicks": [{"frame": 0, "button": "B"}]})",
         "at /clicks/0/frame"},
        {R"({"seed": 1, "stage": 0, "frames": 10, "taps": {"frame": 1}})", "at /taps: expected an array"},
        {R"({"seed": 1, "stage": 0, "frames": 1e999})", "number overflow"},
        {"{\"seed\": 1, \"stage\": 0, \"frames\": 10, \"taps\": " + std::string(100'000, '[') +
             std::string(100'000, ']') + "}",
         "nested deeper than 256 levels"},
    };
    for (const auto& [text, reason] : cases) {
        try {
            // ParseReplay takes the text directly, and the second argument is the name that must
            // open every message.
            ParseReplay(text, "my.replay");
            ADD_FAILURE() << "accepted: " << text.substr(0, 120);
        } catch (const ReplayError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith("my.replay: ")) << text.substr(0, 120);
            EXPECT_THAT(error.what(), ::testing::HasSubstr(reason)) << text.substr(0, 120);
        }
    }
}

TEST_F(ReplayFile, ThatIsNotARegularFileIsRefusedWithoutWaitingForIt) {
    // Opening a pipe for reading blocks until some process opens it for writing, and nothing here
    // does. A loader that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((root / "pipe.replay").c_str(), 0644), 0);
    for (const fs::path& file : {root, root / "pipe.replay"}) {
        try {
            LoadReplay(file);
            ADD_FAILURE() << file << " was read";
        } catch (const ReplayError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr("not a regular file"));
        }
    }
}

TEST_F(ReplayFile, ThatCannotBeWrittenLeavesTheOldFileWhole) {
    Replay replay;
    replay.frames = 7;
    SaveReplay(replay, root / "kept.replay");
    // A folder now occupies the name SaveReplay uses for its temporary file, so that file cannot
    // be created. This depends on the exact ".tmp." plus process id pattern: if the pattern
    // changes, the second save succeeds and the test fails.
    fs::create_directory(root / ("kept.replay.tmp." + std::to_string(::getpid())));
    replay.frames = 8;
    EXPECT_THROW(SaveReplay(replay, root / "kept.replay"), ReplayError)
        << "its temporary file cannot be made";
    EXPECT_EQ(LoadReplay(root / "kept.replay").frames, 7);
    // Writes to this device fail with "no space left", while opening it works. The next line tries
    // a target that is an existing folder.
    EXPECT_THROW(SaveReplay(replay, "/dev/full"), ReplayError) << "a device is never written as a replay";
    EXPECT_THROW(SaveReplay(replay, root), ReplayError);
}

TEST_F(ReplayFile, PlayedTwiceEndsInTheSamePlaceFrameForFrame) {
    WriteStageList(assetsDir, {{fixture::oneBox, 3}});
    Replay replay;
    replay.seed = 9;
    // The tap must hit the box on screen, so a first session is built only to ask where the box
    // appears. Its scope ends before the compared runs start, which leaves no second session alive
    // beside them.
    std::optional<glm::vec2> tap;
    {
        GameSession probe(ReplaySessionOptions(replay, assetsDir));
        tap = probe.ScreenPositionOf("Box");
    }
    ASSERT_TRUE(tap.has_value());
    replay.frames = 150;
    replay.taps = {{12, *tap, 1}};
    std::vector<std::vector<glm::vec3>> ends;
    for (int run = 0; run < 2; ++run) {
        GameSession session(ReplaySessionOptions(replay, assetsDir));
        // Input has to be queued before the frames run, as the tap is due at frame 12 of 150.
        ScheduleReplay(replay, session);
        session.RunFrames(static_cast<int>(replay.frames));
        std::vector<glm::vec3> positions;
        for (const auto& target : session.Controller().targets()) {
            // Entries can be null and are skipped. Both runs must then skip the same ones, or the
            // position lists differ in length and the comparison fails.
            if (target) {
                positions.push_back(target->GetTransform().Position());
            }
        }
        if (const auto box = session.GetScene().FindObject("Box")) {
            positions.push_back(box->GetTransform().Position());
        }
        // Proves that the tap placed its charge. Without this, two runs in which nothing happened
        // would also end alike.
        EXPECT_EQ(session.Controller().placeTNTTimes, 1);
        ends.push_back(positions);
    }
    // Compared without a tolerance: a replay is only useful if the simulation repeats bit for bit.
    EXPECT_EQ(ends[0], ends[1]);
}

class ShippedReplay : public GameTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ShippedReplay, WinsItsStageWhenPlayedBack) {
    const Replay replay = LoadReplay(SourceDir() / "assets" / "replays" / GetParam());
    // The result stored in the file is checked apart from the result of playing it, so a failure
    // shows whether the recording or the playback is at odds.
    EXPECT_EQ(replay.result, Result::Win) << "the bot's winning run";
    const ReplayOutcome outcome = PlayReplay(replay, SourceDir() / "assets");
    EXPECT_EQ(outcome.result, Result::Win);
    EXPECT_EQ(outcome.frames, replay.frames);
    EXPECT_FALSE(replay.taps.empty());
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedReplay, ::testing::ValuesIn(ShippedReplays()), [](const auto& info) {
    // "stage01.replay" runs as Stage01, named like every other test.
    std::string name = info.param.substr(0, info.param.find('.'));
    // The cast to unsigned char is required, because toupper is undefined for negative values
    // other than EOF.
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
});

TEST(ShippedReplays, CoverEveryStageOfTheListUnderItsName) {
    std::ifstream file(SourceDir() / "assets" / "settings" / "stage_setting.json");
    const auto list = nlohmann::json::parse(file);
    const auto replays = ShippedReplays();
    // Stops the test on a mismatch, since the loop indexes the stage list with positions taken
    // from the replay list.
    ASSERT_EQ(replays.size(), list["data"].size());
    for (std::size_t i = 0; i < replays.size(); ++i) {
        const Replay replay = LoadReplay(SourceDir() / "assets" / "replays" / replays[i]);
        EXPECT_EQ(replay.stage, static_cast<std::int32_t>(i)) << replays[i];
        std::ifstream stage(SourceDir() / "assets" / list["data"][i]["stageController"].get<std::string>());
        const auto stageJson = nlohmann::json::parse(stage);
        // The expected name comes from the first component of the stage file, so a renamed or
        // reordered stage makes its replay fail here.
        EXPECT_EQ(replay.stageName, stageJson["components"][0]["stageName"].get<std::string>()) << replays[i];
    }
}

} // namespace
