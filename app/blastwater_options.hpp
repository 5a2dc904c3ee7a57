#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// A command line that cannot be run: the message says which argument and why.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One `--tap`: the pointer held from `frame` for `holdFrames` frames (0: pressed and released
/// within that frame), at a pixel or at the screen position of a named object.
struct TapRequest {
    std::int64_t frame = 1;
    std::optional<glm::vec2> position;
    std::string objectName;
    std::int64_t holdFrames = 1;
};

/// One `--click`: the named button is clicked before `frame`.
struct ClickRequest {
    std::int64_t frame = 1;
    std::string buttonName;
};

/// One `--screenshot`: the picture of frame `frame` is written to `path` (PNG).
struct ScreenshotRequest {
    std::int64_t frame = 1;
    std::string path;
};

/// `--size WxH`: "720x1280". @throws UsageError.
glm::vec2 ParseScreenSize(std::string_view text);
/// `--tap FRAME:X,Y[+HOLD]` or `--tap FRAME:@NAME`; frames from 1 and holds from 0, both up to
/// `maxRunFrames`. @throws UsageError.
TapRequest ParseTap(std::string_view text);
/// `--click FRAME:NAME`. @throws UsageError.
ClickRequest ParseClick(std::string_view text);
/// `--screenshot FRAME:PATH`. @throws UsageError.
ScreenshotRequest ParseScreenshot(std::string_view text);
/// `--seed N`: a whole number from 0 to 2^64-1. @throws UsageError.
std::uint64_t ParseSeed(std::string_view text);

/// The running program's own file: what the system names (not a link to it, nor a name looked up
/// on the PATH), else `executable` (argv[0]) made absolute.
std::filesystem::path ProgramFile(const std::filesystem::path& executable);

/// The assets folder to use when none is given, the first folder holding `scenes/game.json` of: the
/// installed place beside the program (`../share/blastwater` of its folder); an `assets` folder in
/// the program's folder or above it (a build inside the source tree); the assets of the source tree
/// the program was built from. Never the working folder: where the player starts the game from says
/// nothing about which game it is.
std::optional<std::filesystem::path> FindAssetsFolder(const std::filesystem::path& program);
