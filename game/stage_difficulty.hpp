#pragma once
// The difficulty table of the stage list: what the bot measured on each stage, the rules the list
// keeps, and the committed form of the table (docs/difficulty.md).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct AutoplayResult;

/// A difficulty table that cannot be read: the message says where and why.
class DifficultyTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One stage's row: numbers from `Autoplay::PlayStage`.
struct StageDifficulty {
    /// Stage number as the player sees it (1-based).
    int stage = 1;
    std::string name;
    int bodies = 0;
    int chargesAllowed = 0;
    bool freeGround = false;
    bool won = false;
    int fewestTaps = 0;
    int fewestCharges = 0;
    int randomWins = 0;
    int randomRuns = 0;
    /// Worst frame of the winning run as it was measured, milliseconds (physics and game logic; the
    /// benchmark is the measure, this is what the table's machine saw once).
    double worstFrameMilliseconds = 0.0;

    /// randomWins / randomRuns, 0 without runs.
    double RandomWinRate() const;
    bool operator==(const StageDifficulty&) const = default;
};

StageDifficulty DifficultyOf(const AutoplayResult& result);

/// The whole table: the rows in stage order and the hash of the content they were measured on.
struct DifficultyTable {
    std::string contentHash;
    std::vector<StageDifficulty> rows;
};

/// Stages of one world: stages 1-10 are the first world, 11-20 the second, and so on.
inline constexpr int stagesPerWorld = 10;
/// After this stage no stage may be won with one tap.
inline constexpr int lastOneTapStage = 3;
/// After this stage no stage may be won without a charge (the first world).
inline constexpr int lastChargeFreeStage = stagesPerWorld;
/// Along each world the random-play win rate falls: no stage's rate is more than this above the rate
/// of any earlier stage of its world.
inline constexpr double randomRateTolerance = 0.10;

/// 1-based world of a 1-based stage number.
constexpr int WorldOf(int stage) {
    return (stage - 1) / stagesPerWorld + 1;
}

/// Every rule of the table that does not hold, one sentence each (empty: all hold): every stage
/// won; none won with one tap after stage `lastOneTapStage`; none won without a charge after stage
/// `lastChargeFreeStage`; the random-play rate falls along each world within `randomRateTolerance`.
std::vector<std::string> DifficultyProblems(const std::vector<StageDifficulty>& rows);

/// A hash of the content the table speaks of: the stage list and every stage file it names, in
/// order (64-bit FNV-1a over the files' bytes, in hex). @throws DifficultyTableError when the stage
/// list or a stage file cannot be read.
std::string StageContentHash(const std::filesystem::path& assetsDir);

/// The table header and one row as `--autoplay` prints them (Markdown table lines).
std::string DifficultyHeader();
std::string DifficultyRow(const StageDifficulty& row);

/// The committed file: a title, how it was made, the hash, the rules, then the table.
std::string FormatDifficultyTable(const DifficultyTable& table);
/// Reads what `FormatDifficultyTable` wrote. @throws DifficultyTableError for text that is not such a table.
DifficultyTable ParseDifficultyTable(std::string_view text);
