#include "game/autoplay.hpp"
#include "game_test_support.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

using Result = GamePlayController::GameResult;

class AutoplayTest : public GameTest {
protected:
    /// The bot on the test's assets folder with the given stage list.
    AutoplayOptions Options(const std::vector<TestStage>& stages, std::uint64_t seed = 5) {
        nlohmann::json list = {
            {"type", "StageSetting"}, {"name", "TestStages"}, {"data", nlohmann::json::array()}};
        for (const auto& stage : stages) {
            list["data"].push_back({{"stageController", stage.file}, {"tntLimit", stage.tntLimit}});
        }
        std::ofstream(assetsDir / "settings" / "stage_setting.json") << list.dump(2);
        AutoplayOptions options;
        options.assetsDir = assetsDir;
        options.seed = seed;
        return options;
    }
};

TEST_F(AutoplayTest, winsAStageByTappingAndItsRunReplaysToTheWin) {
    Autoplay bot(Options({{fixture::farBox, 3}, {fixture::oneBox, 3}}));
    EXPECT_EQ(bot.StageCount(), 2);
    for (std::int32_t stage = 0; stage < 2; ++stage) {
        const AutoplayResult result = bot.PlayStage(stage);
        EXPECT_TRUE(result.won) << stage;
        EXPECT_EQ(result.stageIndex, stage);
        EXPECT_EQ(result.replay.stage, stage);
        EXPECT_EQ(result.replay.result, Result::Win);
        EXPECT_FALSE(result.replay.taps.empty());
        EXPECT_GT(result.candidatesSimulated, 0);
        EXPECT_GT(result.worstFrameMilliseconds, 0.0);
        EXPECT_LE(result.medianFrameMilliseconds, result.worstFrameMilliseconds);
        EXPECT_EQ(PlayReplay(result.replay, assetsDir).result, Result::Win) << stage;
    }
}

TEST_F(AutoplayTest, findsTheSameRunForTheSameSeed) {
    const auto options = Options({{fixture::oneBox, 3}}, 11);
    const AutoplayResult first = Autoplay(options).PlayStage(0);
    const AutoplayResult second = Autoplay(options).PlayStage(0);
    EXPECT_EQ(first.replay.taps, second.replay.taps);
    EXPECT_EQ(first.replay.frames, second.replay.frames);
    EXPECT_EQ(first.candidatesSimulated, second.candidatesSimulated);
}

TEST_F(AutoplayTest, givesUpOnAStageItCannotWinWithinItsBounds) {
    auto options = Options({{fixture::heavyBox, 1}});
    options.maxTaps = 3;
    options.candidatesPerTap = 4;
    const AutoplayResult result = Autoplay(options).PlayStage(0);
    EXPECT_FALSE(result.won);
    EXPECT_NE(result.replay.result, Result::Win);
    EXPECT_LE(result.replay.taps.size(), 3u);
    EXPECT_LE(result.candidatesSimulated, 2 * options.maxTaps * (options.candidatesPerTap + 1));
}

} // namespace
