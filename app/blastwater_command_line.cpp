/*
 * Turns the game program's arguments into a checked CommandLine, or into the text and exit status
 * to end with. The parser writes plain values straight into the line and checks their ranges;
 * taps, clicks, screenshots, the size and the seed arrive as text and are converted after the
 * parse. A refusal in either stage becomes an error line with status 2. The line is put into the
 * result after both stages have passed, so its presence tells the caller to run.
 */
#include "app/blastwater_command_line.hpp"

#include "game/run_limits.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

constexpr int exitBadInput = 2;

// Says what a number option expects, before the range check or the conversion says something
// less helpful about text that is no number at all.
CLI::Validator NumberExpected(bool whole) {
    // An empty string accepts the text; anything else becomes the error message. An option's
    // checks run in the order they were added and stop at the first refusal, so this one has to be
    // added before the range check.
    return CLI::Validator(
        [whole](std::string& text) -> std::string {
            double value = 0.0;
            const char* end = text.data() + text.size();
            // Skipping the minus of "-" leaves nothing to test, and all_of is true for an empty
            // range, which is why "-" is refused separately below. "-5" passes and is left to the
            // range check; "+5" and "1.5" do not pass.
            const bool digitsOnly =
                !text.empty() && std::all_of(text.begin() + (text[0] == '-' ? 1 : 0), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
            // from_chars stops at the first character it cannot use, so "60fps" does not reach the
            // end and is refused. An empty text does reach it and needs its own test; "inf" and
            // "nan" parse but are not finite.
            const bool number = whole ? digitsOnly && text != "-"
                                      : std::from_chars(text.data(), end, value).ptr == end &&
                                            !text.empty() && std::isfinite(value);
            return number ? std::string()
                          : std::string(whole ? "a whole number" : "a finite number") +
                                " is expected, got \"" + text + "\"";
        },
        whole ? "INT" : "NUMBER", whole ? "whole number" : "number");
}

constexpr const char* dataFolderHelp =
    "Data folder: --data-dir, else $XDG_DATA_HOME/blastwater, else ~/.local/share/blastwater. It holds\n"
    "  settings.json    the stage to play, kept when the player presses the result panel's button\n"
    "                   after a win; beside it the furthest stage reached, each stage's best stars,\n"
    "                   whether the tutorial was shown and the sound switch\n"
    "  analytics.jsonl  one line per analytics report\n"
    "To start again from the first stage, delete settings.json (or play with a fresh --data-dir).";

// Each value of a repeated option, parsed by `parse`; a refusal names the option.
template <class T, class Parse>
std::vector<T> ParseEach(const char* option, const std::vector<std::string>& texts, Parse parse) {
    std::vector<T> parsed;
    for (const auto& text : texts) {
        try {
            parsed.push_back(parse(text));
        } catch (const UsageError& error) {
            // The parse functions quote the text but do not know the option. A tap of "5" is
            // reported as --tap "5": expected FRAME:X,Y[+HOLD] or FRAME:@NAME.
            throw UsageError(std::string(option) + " " + error.what());
        }
    }
    return parsed;
}

} // namespace

CommandLineResult ParseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"Blastwater: tap objects to place charges and blow the stage into the water."};
    app.footer(dataFolderHelp);
    app.set_version_flag("--version", std::string("blastwater ") + BW_VERSION, "Print the version and exit");
    // The options hold references to this object and to the locals after it, so these must stay in
    // place until the parse is over. A field whose option is not given keeps its default from the
    // struct.
    CommandLine line;
    std::string seed;
    std::string size;
    std::vector<std::string> taps;
    std::vector<std::string> clicks;
    std::vector<std::string> screenshots;
    app.add_flag("--headless", line.headless, "Run without a window");
    app.add_option("--frames", line.frames, "Frames to run (default 600)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(std::int64_t{1}, maxRunFrames));
    app.add_option("--fps", line.fps, "Fixed frame rate, frames per second (default 60)")
        ->check(NumberExpected(false))
        ->check(CLI::Range(1.0f, 1000.0f));
    app.add_option("--seed", seed, "Seed of the random numbers, 0 to 18446744073709551615 (default 1)");
    app.add_option("--data-dir", line.dataDir, "Where the settings and analytics are kept");
    app.add_option(
        "--assets", line.assets,
        "The assets folder (default: the one installed with the program, the one beside or above it, "
        "or that of the source tree it was built from)");
    app.add_option("--size", size,
                   "Screen size WxH in pixels (default 720x1280; a window without --size shrinks to "
                   "the largest 9:16 that fits the display)");
    app.add_option("--tap", taps,
                   "FRAME:X,Y[+HOLD] or FRAME:@NAME: hold the pointer there for HOLD frames (default 1; "
                   "0 releases it within the frame)");
    app.add_option("--click", clicks, "FRAME:NAME: click a UI button by name before that frame");
    app.add_option("--screenshot", screenshots, "FRAME:PATH: write that frame as a PNG (window mode)");
    app.add_option("--bench-frames", line.benchFrames, "Time N frames in the window; print the median")
        ->check(NumberExpected(true))
        ->check(CLI::Range(std::int64_t{1}, maxRunFrames));
    app.add_option("--samples", line.samples,
                   "Samples per pixel for smooth edges (window mode; default 4, none on a software renderer)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(0, 16));
    // Declared before the options that refer to it: needs and excludes look a name up at once and
    // throw if it is not there yet.
    app.add_flag("--autoplay", line.autoplay,
                 "A bot plays every stage in turn (runs headless) and prints the difficulty table; exit 1 "
                 "if one is not won or a rule of the list is broken");
    // The parser fills a plain number, which is copied to the optional field later if the option
    // was given. Without it the field stays empty, meaning the whole list.
    std::int32_t stage = 0;
    CLI::Option* stageOption = app.add_option("--stage", stage, "With --autoplay: only this stage (1-based)")
                                   ->check(NumberExpected(true))
                                   ->check(CLI::Range(1, 100'000))
                                   ->needs("--autoplay");
    app.add_option("--random-runs", line.randomRuns,
                   "With --autoplay: seeded random tap sequences played on each stage (default 64)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(0, 100'000))
        ->needs("--autoplay");
    app.add_option("--jobs", line.jobs,
                   "With --autoplay: worker processes playing stages side by side (default 1)")
        ->check(NumberExpected(true))
        ->check(CLI::Range(1, 256))
        ->needs("--autoplay");
    // The table describes the whole list, so a single stage rules it out. Stating the exclusion on
    // one side covers both options.
    app.add_option(
           "--table", line.table,
           "With --autoplay on every stage: write the difficulty table, with the content hash, to PATH")
        ->needs("--autoplay")
        ->excludes(stageOption);
    app.add_option("--record", line.record,
                   "Write the run's taps and clicks as a replay to PATH (with --autoplay: a folder, one "
                   "stageNN.replay per stage)");
    app.add_option("--replay", line.replay,
                   "Play the replay at PATH back (runs headless) and check its outcome")
        ->excludes("--autoplay");
    app.add_flag("--title", line.title,
                 "Start on the title screen, with the first stage's tutorial when it is due (a player's "
                 "window always does; scripted and headless runs skip both unless asked, so their frames "
                 "stay as recorded)");
    app.add_flag("--mute", line.mute, "Start with the sound off (the stored sound switch stays as it is)");
    app.add_flag(
        "--realtime", line.realtime,
        "Run a scripted window run at its frame rate in real time, as a player's is (for its sound)");

    CommandLineResult result;
    std::ostringstream out;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // Help and version are kinds of ParseError, so their handlers must precede the general
        // one, or --help would end with status 2. Writing to string streams leaves the printing to
        // the caller.
        std::ostringstream err;
        result.exitStatus = app.exit(help, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    } catch (const CLI::CallForVersion& version) {
        std::ostringstream err;
        result.exitStatus = app.exit(version, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    } catch (const CLI::ParseError& error) {
        result.exitStatus = exitBadInput;
        result.err = std::string("blastwater: ") + error.what() + " (--help lists the options)\n";
        return result;
    }
    try {
        // The value cannot tell: --frames 600 and no option at all both leave 600.
        line.framesGiven = app.count("--frames") > 0;
        if (stageOption->count() > 0) {
            line.autoplayStage = stage;
        }
        line.sizeGiven = app.count("--size") > 0;
        // The count catches --seed with an empty text, which ParseSeed then refuses; without the
        // option the seed stays 1.
        if (!seed.empty() || app.count("--seed") > 0) {
            line.seed = ParseSeed(seed);
        }
        if (line.sizeGiven) {
            try {
                line.screenSize = ParseScreenSize(size);
            } catch (const UsageError& error) {
                // The name is added here because ParseScreenSize does not give it; ParseSeed names
                // its option itself.
                throw UsageError(std::string("--size ") + error.what());
            }
        }
        line.taps = ParseEach<TapRequest>("--tap", taps, ParseTap);
        line.clicks = ParseEach<ClickRequest>("--click", clicks, ParseClick);
        line.screenshots = ParseEach<ScreenshotRequest>("--screenshot", screenshots, ParseScreenshot);
    } catch (const UsageError& error) {
        result.exitStatus = exitBadInput;
        result.err = std::string("blastwater: ") + error.what() + "\n";
        return result;
    }
    result.line = std::move(line);
    return result;
}
