/*
 * Turns the bot's stage results into a Markdown table, reads such a table back, checks its rows
 * against the list's rules and hashes the stage files it speaks of. Writing goes from
 * `DifficultyOf` through `DifficultyHeader` and `DifficultyRow`; reading splits a line with
 * `Cells` and converts the pieces with `Number` and `YesNo`. The column order is spelled out in
 * the header, the row format and the parser's cell indices, so the three have to change together.
 * Unreadable input throws `DifficultyTableError`, while broken rules come back as sentences.
 */
#include "game/stage_difficulty.hpp"

#include "game/autoplay.hpp"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <locale>
#include <nlohmann/json.hpp>
#include <sstream>
#include <type_traits>

namespace {

// Shared by writer and parser. It ends in the opening backtick, so the hash starts right after the
// label and runs to the next backtick.
constexpr std::string_view hashLabel = "Content hash: `";

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps line endings as stored; a translating text mode would give the same file
    // another hash on another platform.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw DifficultyTableError(file.string() + ": cannot be read");
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drops `\r` too: `std::getline` leaves it on lines ending in CRLF, and `Cells` would then not
// find the closing bar at the end. The result is a view into `text`.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Splits a table line at its bars: `| 4 | Dam |` gives "4" and "Dam". An empty result means the
// line is no table line. The cells are views into the caller's buffer and die with it.
std::vector<std::string_view> Cells(std::string_view line) {
    std::vector<std::string_view> cells;
    line = Trim(line);
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') {
        return cells;
    }
    line = line.substr(1, line.size() - 2);
    while (true) {
        const auto bar = line.find('|');
        // Without a further bar `bar` is npos and `substr` takes the whole rest, so the last cell
        // is stored before the loop ends.
        cells.push_back(Trim(line.substr(0, bar)));
        if (bar == std::string_view::npos) {
            break;
        }
        line = line.substr(bar + 1);
    }
    return cells;
}

// Accepts a cell only when all of it is the number: "12" passes, while "12x" and an empty cell
// throw with the line number.
template <class T>
T Number(std::string_view text, int lineNumber) {
    T value{};
    bool whole = !text.empty();
    if constexpr (std::is_integral_v<T>) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        whole = whole && error == std::errc() && end == text.data() + text.size();
    } else {
        // Not every standard library reads floating-point numbers with from_chars (the browser
        // build's does not); a stream in the classic locale reads the same text everywhere.
        std::istringstream in{std::string(text)};
        in.imbue(std::locale::classic());
        in >> value;
        // `fail()` has to be asked before `peek()`: reading "1.5" already reaches the end of the
        // stream, and peeking there sets the fail bit itself.
        whole = whole && !in.fail() && in.peek() == std::char_traits<char>::eof();
    }
    if (!whole) {
        throw DifficultyTableError(fmt::format("line {}: \"{}\" is not a number", lineNumber, text));
    }
    return value;
}

bool YesNo(std::string_view text, int lineNumber) {
    if (text == "yes" || text == "no") {
        return text == "yes";
    }
    throw DifficultyTableError(fmt::format("line {}: \"{}\" is neither yes nor no", lineNumber, text));
}

} // namespace

double StageDifficulty::RandomWinRate() const {
    // Without the casts 3 wins in 20 runs would divide as integers to 0 instead of 0.15.
    return randomRuns > 0 ? static_cast<double>(randomWins) / static_cast<double>(randomRuns) : 0.0;
}

StageDifficulty DifficultyOf(const AutoplayResult& result) {
    StageDifficulty row;
    // From 0-based index to 1-based number, which `WorldOf` expects: index 10 becomes stage 11,
    // the first of world 2.
    row.stage = result.stageIndex + 1;
    row.name = result.stageName;
    row.bodies = result.bodies;
    row.chargesAllowed = result.chargesAllowed;
    row.freeGround = result.freeGround;
    row.won = result.won;
    row.fewestTaps = result.fewestTaps;
    row.fewestCharges = result.fewestCharges;
    row.randomWins = result.randomWins;
    row.randomRuns = result.randomRuns;
    row.worstFrameMilliseconds = result.worstFrameMilliseconds;
    return row;
}

// Rows are compared by position, so they have to come in stage order. One row can add several
// sentences.
std::vector<std::string> DifficultyProblems(const std::vector<StageDifficulty>& rows) {
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StageDifficulty& row = rows[i];
        if (!row.won) {
            problems.push_back(fmt::format("stage {} ({}) was not won", row.stage, row.name));
            // A stage that was not won gets just this sentence, as its tap and charge counts
            // describe no winning run. Its random rate still serves as a bound for later rows.
            continue;
        }
        if (row.stage > lastOneTapStage && row.fewestTaps <= 1) {
            problems.push_back(fmt::format("stage {} ({}) was won with one tap", row.stage, row.name));
        }
        if (row.stage > lastChargeFreeStage && row.fewestCharges <= 0) {
            problems.push_back(fmt::format("stage {} ({}) was won without a charge", row.stage, row.name));
        }
        // Compares with all earlier rows, not just the neighbour, so a slow climb is caught: with
        // rates 0.10, 0.18 and 0.26 each step is within 0.10, but the third is 0.16 above the
        // first.
        for (std::size_t j = 0; j < i; ++j) {
            const StageDifficulty& earlier = rows[j];
            // The 1e-9 absorbs rounding: 0.7 + 0.10 comes out slightly below 0.8 in binary, so 16
            // wins in 20 after 14 in 20 would otherwise be reported although it is exactly at the
            // limit.
            if (WorldOf(earlier.stage) == WorldOf(row.stage) &&
                row.RandomWinRate() > earlier.RandomWinRate() + randomRateTolerance + 1e-9) {
                problems.push_back(fmt::format("stage {} ({}) is won by random play more often ({:.2f}) than "
                                               "stage {} before it in its world ({:.2f}), beyond {:.2f}",
                                               row.stage, row.name, row.RandomWinRate(), earlier.stage,
                                               earlier.RandomWinRate(), randomRateTolerance));
            }
        }
    }
    return problems;
}

std::string StageContentHash(const std::filesystem::path& assetsDir) {
    const std::filesystem::path listFile = assetsDir / "settings" / "stage_setting.json";
    // The list's own bytes are hashed first, so an edit to the list changes the hash even when no
    // stage file changed.
    std::vector<std::string> files{ReadFile(listFile)};
    try {
        const auto list = nlohmann::json::parse(files.front());
        for (const auto& entry : list.at("data")) {
            files.push_back(ReadFile(assetsDir / entry.at("stageController").get<std::string>()));
        }
    } catch (const nlohmann::json::exception& error) {
        throw DifficultyTableError(listFile.string() + ": not a stage list: " + error.what());
    }
    // The FNV-1a starting value. The type must stay unsigned and 64 bits wide, because the
    // multiplications rely on wrapping modulo 2^64.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::string& bytes : files) {
        for (const char c : bytes) {
            // Where `char` is signed, a byte from 0x80 up would be sign-extended and flip the high
            // bits as well, making the hash depend on the platform.
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        }
        // A boundary between files, so moving bytes from one file to the next changes the hash.
        hash = (hash ^ 0xFFu) * 1099511628211ULL;
    }
    // Padded with zeros to 16 digits, so the text has one fixed width.
    return fmt::format("{:016x}", hash);
}

std::string DifficultyHeader() {
    return "| stage | name | world | bodies | charges | free ground | won | fewest taps | fewest charges | "
           "random wins | worst frame ms |\n"
           "|---:|---|---:|---:|---:|---|---|---:|---:|---:|---:|\n";
}

// The world is derived from the stage, not stored. The frame time is rounded to three decimals, so
// 4.56789 reads back as 4.568 and the parsed row no longer equals the measured one.
std::string DifficultyRow(const StageDifficulty& row) {
    return fmt::format("| {} | {} | {} | {} | {} | {} | {} | {} | {} | {}/{} | {:.3f} |\n", row.stage,
                       row.name, WorldOf(row.stage), row.bodies, row.chargesAllowed,
                       row.freeGround ? "yes" : "no", row.won ? "yes" : "no", row.fewestTaps,
                       row.fewestCharges, row.randomWins, row.randomRuns, row.worstFrameMilliseconds);
}

std::string FormatDifficultyTable(const DifficultyTable& table) {
    std::string text =
        "# Stage difficulty\n\n"
        "Measured by the bot (`make difficulty`, which runs `blastwater --headless --autoplay`): for each "
        "stage\n"
        "whether it was won, the fewest taps and the fewest charges of the winning runs it found (by its\n"
        "search and by random play; a tap counts when it placed a charge or blasted free ground), and how\n"
        "many of its seeded random tap sequences won. \"charges\" is the stage's allowance; \"free ground\"\n"
        "says whether taps on its ground explode without a charge; the worst frame (physics and game logic)\n"
        "is that of the winning run on the machine that made the table, each frame the fastest of three\n"
        "plays (bench/game_bench measures it properly).\n\n";
    text += fmt::format("{}{}`\n\n", hashLabel, table.contentHash);
    // The limits are filled in from the constants that `DifficultyProblems` checks, so the text
    // follows when they change.
    text += fmt::format(
        "Rules the list keeps: every stage is won; none after stage {} with one tap; none after\n"
        "stage {} without a charge; within each world of {} stages no stage's random-play win rate\n"
        "is more than {:.2f} above that of any earlier stage of its world.\n\n",
        lastOneTapStage, lastChargeFreeStage, stagesPerWorld, randomRateTolerance);
    text += DifficultyHeader();
    for (const StageDifficulty& row : table.rows) {
        text += DifficultyRow(row);
    }
    return text;
}

DifficultyTable ParseDifficultyTable(std::string_view text) {
    DifficultyTable table;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Looked for before the cells, anywhere in a line; if several lines carry the label, the
        // last one wins.
        if (const auto at = line.find(hashLabel); at != std::string::npos) {
            const auto begin = at + hashLabel.size();
            const auto end = line.find('`', begin);
            if (end == std::string::npos) {
                throw DifficultyTableError(
                    fmt::format("line {}: the content hash is not closed", lineNumber));
            }
            table.contentHash = line.substr(begin, end - begin);
            continue;
        }
        const auto cells = Cells(line);
        // A row is known by the digit that starts its first cell. This passes over prose (no
        // cells), the header ("stage") and the line under it ("---:"). The emptiness tests must
        // precede `[0]`.
        if (cells.empty() || cells.front().empty() || cells.front()[0] < '0' || cells.front()[0] > '9') {
            continue;
        }
        // Checked before the fixed indices below, which would otherwise read past the end of a
        // short row.
        if (cells.size() != 11) {
            throw DifficultyTableError(
                fmt::format("line {}: a row has 11 cells, this one {}", lineNumber, cells.size()));
        }
        StageDifficulty row;
        row.stage = Number<int>(cells[0], lineNumber);
        // Copied, because the cells point into `line`, which the next `std::getline` overwrites.
        row.name = std::string(cells[1]);
        row.bodies = Number<int>(cells[3], lineNumber);
        row.chargesAllowed = Number<int>(cells[4], lineNumber);
        row.freeGround = YesNo(cells[5], lineNumber);
        row.won = YesNo(cells[6], lineNumber);
        row.fewestTaps = Number<int>(cells[7], lineNumber);
        row.fewestCharges = Number<int>(cells[8], lineNumber);
        const auto slash = cells[9].find('/');
        if (slash == std::string_view::npos) {
            throw DifficultyTableError(fmt::format("line {}: random wins are written WINS/RUNS", lineNumber));
        }
        row.randomWins = Number<int>(cells[9].substr(0, slash), lineNumber);
        // "5/20" gives 5 and 20; for "5/" the rest is empty and `Number` throws.
        row.randomRuns = Number<int>(cells[9].substr(slash + 1), lineNumber);
        row.worstFrameMilliseconds = Number<double>(cells[10], lineNumber);
        // The world cell is only compared, not kept: stage 14 must say 2. Wins within 0..runs also
        // rule out negative runs.
        if (Number<int>(cells[2], lineNumber) != WorldOf(row.stage) || row.randomWins < 0 ||
            row.randomWins > row.randomRuns) {
            throw DifficultyTableError(
                fmt::format("line {}: the world or the random wins do not fit", lineNumber));
        }
        table.rows.push_back(std::move(row));
    }
    // Rows without a hash are refused, since nothing would tie them to the content they were
    // measured on; a hash without rows is accepted.
    if (table.contentHash.empty()) {
        throw DifficultyTableError("no content hash");
    }
    return table;
}
