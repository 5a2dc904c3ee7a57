/*
 * Runs the autoplay bot on small fixture stages and checks the runs it reports. Each test writes
 * its own stage list into the assets folder, builds a bot from the returned options and plays a
 * stage by index. The reported replay is then played again through PlayReplay to confirm that the
 * win does not depend on the bot itself. Other tests cover equal results for equal seeds and
 * giving up within the search limits.
 */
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
        // The JSON library turns a braced list of pairs that start with a string into an object;
        // the empty list has to be asked for explicitly with array().
        nlohmann::json list = {
            {"type", "StageSetting"}, {"name", "TestStages"}, {"data", nlohmann::json::array()}};
        for (const auto& stage : stages) {
            list["data"].push_back({{"stageController", stage.file}, {"tntLimit", stage.tntLimit}});
        }
        // Replaces the list in the assets folder, so the last call to Options decides which stages
        // a bot finds. The temporary stream closes the file before the options are returned.
        std::ofstream(assetsDir / "settings" / "stage_setting.json") << list.dump(2);
        AutoplayOptions options;
        options.assetsDir = assetsDir;
        options.seed = seed;
        // The fixtures are small: a narrow search and a coarse grid of ground taps find their wins.
        options.groundSpacing = 1.6f;
        options.maxTaps = 4;
        options.beamWidth = 2;
        options.candidatesPerTap = 6;
        options.randomRuns = 2;
        return options;
    }
};

TEST_F(AutoplayTest, WinsAStageByTappingAndItsRunReplaysToTheWin) {
    // Stage indices follow the order of this list: 0 is farBox and 1 is oneBox, each with three
    // charges.
    auto options = Options({{fixture::farBox, 3}, {fixture::oneBox, 3}});
    options.randomRuns = 3;
    Autoplay bot(options);
    EXPECT_EQ(bot.StageCount(), 2);
    for (std::int32_t stage = 0; stage < 2; ++stage) {
        const AutoplayResult result = bot.PlayStage(stage);
        EXPECT_TRUE(result.won) << stage;
        EXPECT_EQ(result.stageIndex, stage);
        EXPECT_EQ(result.replay.stage, stage);
        EXPECT_EQ(result.replay.result, Result::Win);
        EXPECT_EQ(static_cast<int>(result.replay.taps.size()), result.fewestTaps)
            << "the run with the fewest taps";
        EXPECT_EQ(result.bodies, 1);
        EXPECT_EQ(result.chargesAllowed, 3);
        EXPECT_TRUE(result.freeGround);
        EXPECT_EQ(result.randomRuns, 3);
        EXPECT_GT(result.candidatesSimulated, 0);
        EXPECT_GT(result.worstFrameMilliseconds, 0.0);
        EXPECT_LE(result.medianFrameMilliseconds, result.worstFrameMilliseconds);
        // An independent run of the recorded taps must reach the same result, otherwise the replay
        // would be of no use as a record.
        EXPECT_EQ(PlayReplay(result.replay, assetsDir).result, Result::Win) << stage;
    }
}

// A box at the edge of free ground goes with one blast of the sand behind it; a charge on it would
// only lift it.
TEST_F(AutoplayTest, FindsTheOneFreeTapThatWinsAndReportsNoCharge) {
    auto options = Options({{fixture::oneBox, 3}});
    options.randomRuns = 0;
    options.groundSpacing = 0.8f; // fine enough to find the spot behind it
    const AutoplayResult result = Autoplay(options).PlayStage(0);
    EXPECT_TRUE(result.won);
    EXPECT_EQ(result.fewestTaps, 1);
    // A tap on free ground spends no charge, so one tap with zero charges is a complete win.
    EXPECT_EQ(result.fewestCharges, 0);
    EXPECT_EQ(result.randomRuns, 0);
}

TEST_F(AutoplayTest, OnGroundThatDoesNotExplodeWinsWithACharge) {
    auto options = Options({{fixture::noFreeGround, 2}});
    options.randomRuns = 3;
    const AutoplayResult result = Autoplay(options).PlayStage(0);
    EXPECT_FALSE(result.freeGround);
    EXPECT_EQ(result.bodies, 2);
    EXPECT_TRUE(result.won);
    // Ground taps have no effect here, so a win needs at least one charge. Each charge takes a
    // tap, which is why taps can never be fewer than charges.
    EXPECT_GE(result.fewestCharges, 1);
    EXPECT_GE(result.fewestTaps, result.fewestCharges);
    EXPECT_LE(result.randomWins, result.randomRuns);
    EXPECT_EQ(PlayReplay(result.replay, assetsDir).result, Result::Win);
}

TEST_F(AutoplayTest, FindsTheSameRunAndTheSameRandomWinsForTheSameSeed) {
    auto options = Options({{fixture::noFreeGround, 2}}, 11);
    // Two separate bots are built, so nothing but the options and the seed 11 can make their
    // results agree. Frame times are not compared because they are measured and differ from run to
    // run.
    const AutoplayResult first = Autoplay(options).PlayStage(0);
    const AutoplayResult second = Autoplay(options).PlayStage(0);
    EXPECT_EQ(first.replay.taps, second.replay.taps);
    EXPECT_EQ(first.replay.frames, second.replay.frames);
    EXPECT_EQ(first.candidatesSimulated, second.candidatesSimulated);
    EXPECT_EQ(first.randomWins, second.randomWins);
}

TEST_F(AutoplayTest, GivesUpOnAStageItCannotWinWithinItsBounds) {
    auto options = Options({{fixture::heavyBox, 1}});
    options.maxTaps = 3;
    options.candidatesPerTap = 4;
    options.randomRuns = 2;
    const AutoplayResult result = Autoplay(options).PlayStage(0);
    EXPECT_FALSE(result.won);
    // Zero here means that no win was found, not a win without taps, so won has to be read first.
    EXPECT_EQ(result.fewestTaps, 0);
    EXPECT_EQ(result.randomWins, 0);
    // A lost stage still returns a run, which is bounded by maxTaps.
    EXPECT_NE(result.replay.result, Result::Win);
    EXPECT_LE(result.replay.taps.size(), 3u);
}

} // namespace
