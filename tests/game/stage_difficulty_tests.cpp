/*
 * Checks the rules a table of stage difficulties must keep, the text form of that table, and the
 * hash that ties it to the stage files. The rule cases start from a list that breaks nothing and
 * change one value, so a reported problem can only come from that change. The last test applies
 * all three parts to the real project: it parses the committed table, compares its hash with one
 * computed from the assets, and runs the rules over its rows.
 */
#include "game/stage_difficulty.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path SourceDir() {
    return fs::path(BW_SOURCE_DIR);
}

// A file that can't be opened gives an empty string and no error, so a wrong path shows up only in
// what the caller does with the text.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A row that keeps every rule: won with two taps and a charge, half of the random runs won.
StageDifficulty Row(int stage, int randomWins = 24) {
    StageDifficulty row;
    row.stage = stage;
    row.name = "Stage " + std::to_string(stage);
    row.bodies = 12;
    row.chargesAllowed = 3;
    row.won = true;
    row.fewestTaps = 2;
    row.fewestCharges = 1;
    row.randomWins = randomWins;
    row.randomRuns = 48;
    row.worstFrameMilliseconds = 0.125;
    return row;
}

std::vector<StageDifficulty> Falling(int count) {
    std::vector<StageDifficulty> rows;
    for (int stage = 1; stage <= count; ++stage) {
        // Wins drop by 3 of 48 with each stage and start again at 40 in each world. With ten
        // stages to a world, stage 1 has 40, stage 2 has 37, stage 10 has 13, and stage 11 is back
        // at 40.
        rows.push_back(Row(stage, 40 - 3 * ((stage - 1) % stagesPerWorld)));
    }
    return rows;
}

struct RuleCase {
    const char* name;
    std::function<void(std::vector<StageDifficulty>&)> change;
    const char* problem; // empty: every rule holds
};

class DifficultyRules : public ::testing::TestWithParam<RuleCase> {};

// Thirty rows make three worlds of ten, so a change in one world can also show false alarms in the
// others.
TEST_P(DifficultyRules, FindOnlyTheBrokenRule) {
    auto rows = Falling(30);
    GetParam().change(rows);
    const auto problems = DifficultyProblems(rows);
    if (std::string(GetParam().problem).empty()) {
        EXPECT_THAT(problems, ::testing::IsEmpty());
    } else {
        // ElementsAre with one matcher demands exactly one problem, so a change that also sets off
        // a second rule fails the case.
        EXPECT_THAT(problems, ::testing::ElementsAre(::testing::HasSubstr(GetParam().problem)));
    }
}

// Indexes count from 0 and stages from 1, so rows[6] is stage 7. For the tolerance cases, stage 5
// has 28 wins and stage 6 is set to 32, a rise of 4/48 or about 0.083. Stage 9 has 16 and stage 10
// is set to 21, a rise of 5/48 or about 0.104, just over 0.10. Stage 10 is the last of its world,
// so the raised value can't upset the comparison of a later stage.
INSTANTIATE_TEST_SUITE_P(
    Cases, DifficultyRules,
    ::testing::Values(
        RuleCase{"AListThatFallsInEveryWorld", [](auto&) {}, ""},
        RuleCase{"AStageNotWon", [](auto& rows) { rows[6].won = false; }, "stage 7 (Stage 7) was not won"},
        RuleCase{"OneTapUpToTheThirdStage", [](auto& rows) { rows[2].fewestTaps = 1; }, ""},
        RuleCase{"OneTapAfterTheThirdStage", [](auto& rows) { rows[3].fewestTaps = 1; },
                 "stage 4 (Stage 4) was won with one tap"},
        RuleCase{"NoChargeInTheFirstWorld", [](auto& rows) { rows[9].fewestCharges = 0; }, ""},
        RuleCase{"NoChargeAfterTheFirstWorld", [](auto& rows) { rows[10].fewestCharges = 0; },
                 "stage 11 (Stage 11) was won without a charge"},
        RuleCase{"ARateRisingWithinTheTolerance",
                 [](auto& rows) { rows[5].randomWins = rows[4].randomWins + 4; }, ""}, // 4/48 below 0.10
        RuleCase{"ARateRisingBeyondTheTolerance",
                 [](auto& rows) { rows[9].randomWins = rows[8].randomWins + 5; },
                 "stage 10 (Stage 10) is won by random play more often"},
        RuleCase{"ARateRisingOnlyAgainstAnotherWorld", [](auto& rows) { rows[10].randomWins = 48; }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DifficultyRules, CompareEveryEarlierStageOfTheWorldNotOnlyTheLastOne) {
    auto rows = Falling(10);
    rows[1].randomWins = 4;  // a dip...
    rows[2].randomWins = 20; // ...then a climb far above it, though below stage 1
    // Stages 4 to 10 keep 31 down to 13 wins, which is also more than the tolerance above the 4
    // wins of stage 2. Several problems may therefore be reported, and only the first, about stage
    // 3, is checked.
    const auto problems = DifficultyProblems(rows);
    ASSERT_THAT(problems, ::testing::Not(::testing::IsEmpty()));
    EXPECT_THAT(problems.front(), ::testing::HasSubstr("than stage 2 before it"));
}

TEST(DifficultyTableText, WrittenAndReadGivesBackTheSameTable) {
    // The rows are varied so that a yes in the free ground column, a zero count and different
    // frame times all pass through the text. Comparing whole rows also means that 0.125 must be
    // written without losing digits.
    DifficultyTable table{"0123456789abcdef", Falling(12)};
    table.rows[4].freeGround = true;
    table.rows[4].fewestCharges = 0;
    table.rows[7].worstFrameMilliseconds = 1.5;
    const DifficultyTable read = ParseDifficultyTable(FormatDifficultyTable(table));
    EXPECT_EQ(read.contentHash, table.contentHash);
    EXPECT_EQ(read.rows, table.rows);
}

TEST(DifficultyTableText, ThatIsMalformedIsRefusedSayingWhere) {
    const std::string good = FormatDifficultyTable({"00ff", {Row(1)}});
    const std::string row = DifficultyRow(Row(1));
    // Apart from the first case, each text is a good table with one bad row added, so the header
    // and hash can't be the cause. In order, the rows have ten cells instead of eleven, a word for
    // a number, an answer that is neither yes nor no, more wins than runs, stage 12 straight after
    // stage 1, and wins without runs.
    for (const auto& [bad, message] : std::vector<std::pair<std::string, std::string>>{
             {DifficultyHeader() + row, "no content hash"},
             {good + "| 2 | Two | 1 | 5 | 3 | no | yes | 2 | 1 | 3/48 |\n", "11 cells"},
             {good + "| 2 | Two | 1 | five | 3 | no | yes | 2 | 1 | 3/48 | 0.1 |\n",
              "\"five\" is not a number"},
             {good + "| 2 | Two | 1 | 5 | 3 | maybe | yes | 2 | 1 | 3/48 | 0.1 |\n", "neither yes nor no"},
             {good + "| 2 | Two | 1 | 5 | 3 | no | yes | 2 | 1 | 49/48 | 0.1 |\n", "do not fit"},
             {good + "| 12 | Two | 1 | 5 | 3 | no | yes | 2 | 1 | 3/48 | 0.1 |\n", "do not fit"},
             {good + "| 2 | Two | 1 | 5 | 3 | no | yes | 2 | 1 | 3 | 0.1 |\n", "WINS/RUNS"}}) {
        try {
            ParseDifficultyTable(bad);
            // A non-fatal failure lets the remaining texts be tried too. Any other exception type
            // isn't caught here and fails the test.
            ADD_FAILURE() << "accepted:\n" << bad;
        } catch (const DifficultyTableError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(message)) << bad;
        }
    }
}

class ContentHash : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side out of each other's directory.
    // Clearing it first removes what an earlier process with the same id may have left behind.
    ContentHash() : root(fs::temp_directory_path() / ("bw_content_hash_" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "settings");
        fs::create_directories(root / "stages");
        WriteList({"stages/a.json", "stages/b.json"});
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before anything hashes it.
        std::ofstream(root / "stages" / "a.json") << R"({"name": "A"})";
        std::ofstream(root / "stages" / "b.json") << R"({"name": "B"})";
    }
    ~ContentHash() override { fs::remove_all(root); }

    void WriteList(const std::vector<std::string>& files) {
        nlohmann::json list = {{"type", "StageSetting"}, {"data", nlohmann::json::array()}};
        for (const auto& file : files) {
            // Each entry is built from pairs that start with a string, which the JSON library
            // turns into an object rather than a nested array.
            list["data"].push_back({{"stageController", file}, {"tntLimit", 2}});
        }
        // Opening the stream truncates the file, so a later call replaces the whole list.
        std::ofstream(root / "settings" / "stage_setting.json") << list.dump();
    }

    fs::path root;
};

TEST_F(ContentHash, ChangesWithAStageFileOrTheListAndOnlyThen) {
    const std::string first = StageContentHash(root);
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(StageContentHash(root), first) << "the same content, the same hash";
    std::ofstream(root / "stages" / "b.json") << R"({"name": "B2"})";
    const std::string edited = StageContentHash(root);
    EXPECT_NE(edited, first);
    std::ofstream(root / "unlisted.json") << "{}";
    EXPECT_EQ(StageContentHash(root), edited) << "files outside the list do not count";
    // The same two files are listed with unchanged content, so only their order can alter the
    // hash.
    WriteList({"stages/b.json", "stages/a.json"});
    EXPECT_NE(StageContentHash(root), edited) << "the order of play counts";
}

TEST_F(ContentHash, OfAListNamingAMissingStageIsRefused) {
    WriteList({"stages/a.json", "stages/missing.json"});
    EXPECT_THROW(StageContentHash(root), DifficultyTableError);
}

// The committed table (docs/difficulty.md, made by `make difficulty`) is the measurement of the
// stages as they are: its hash must match them, and it must keep the rules.
TEST(ShippedDifficultyTable, SpeaksOfTheShippedStagesAndKeepsEveryRule) {
    const DifficultyTable table = ParseDifficultyTable(ReadText(SourceDir() / "docs" / "difficulty.md"));
    EXPECT_EQ(table.contentHash, StageContentHash(SourceDir() / "assets"))
        << "the stages changed since the table was made: run make difficulty";
    std::ifstream file(SourceDir() / "assets" / "settings" / "stage_setting.json");
    const auto list = nlohmann::json::parse(file);
    // Fatal on purpose, since the loop uses the row index to read the list as well.
    ASSERT_EQ(table.rows.size(), list["data"].size());
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        EXPECT_EQ(table.rows[i].stage, static_cast<int>(i) + 1);
        EXPECT_GT(table.rows[i].randomRuns, 0) << table.rows[i].name;
        // Stage paths in the list are relative to the assets directory, not to the settings file.
        std::ifstream stage(SourceDir() / "assets" / list["data"][i]["stageController"].get<std::string>());
        EXPECT_EQ(table.rows[i].name,
                  nlohmann::json::parse(stage)["components"][0]["stageName"].get<std::string>());
    }
    EXPECT_THAT(DifficultyProblems(table.rows), ::testing::IsEmpty());
}

} // namespace
