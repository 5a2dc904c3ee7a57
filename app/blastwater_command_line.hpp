#pragma once
// The game program's command line: its options, their checks and their help text.
#include "app/blastwater_options.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <vector>

/// What `blastwater` was asked to do, every value checked.
struct CommandLine {
    bool headless = false;
    std::int64_t frames = 600;
    /// Whether --frames was given (a window runs until it is closed otherwise).
    bool framesGiven = false;
    float fps = 60.0f;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string assets;
    glm::vec2 screenSize{720.0f, 1280.0f};
    /// Whether --size was given (a window fits the display otherwise).
    bool sizeGiven = false;
    std::vector<TapRequest> taps;
    std::vector<ClickRequest> clicks;
    std::vector<ScreenshotRequest> screenshots;
    std::int64_t benchFrames = 0;
    /// Samples per pixel for smooth edges (window mode); -1: the default.
    int samples = -1;
    bool autoplay = false;
    /// With --autoplay: only this stage (1-based) instead of every stage.
    std::optional<std::int32_t> autoplayStage;
    /// With --autoplay: seeded random tap sequences played on each stage.
    int randomRuns = 64;
    /// With --autoplay: worker processes playing stages side by side.
    int jobs = 1;
    /// With --autoplay on every stage: where the difficulty table goes.
    std::string table;
    std::string record;
    std::string replay;
    bool title = false;
    bool mute = false;
    bool realtime = false;
};

/// A command line read: the line to run, or what to print and the status to exit with (0 after
/// --help, with the help in `out`; 2 for a line that cannot be run, with one error line in `err`).
struct CommandLineResult {
    std::optional<CommandLine> line;
    int exitStatus = 0;
    std::string out;
    std::string err;
};

/// Reads `argv` (`argc` entries, the program's name first). Never throws for what a user types.
CommandLineResult ParseCommandLine(int argc, const char* const* argv);
