/*
 * Converts the text of single options into requests and numbers, and finds the program's own file
 * and its assets folder. The parse functions cut the text at its separators and hand the pieces to
 * shared number helpers, which also get the whole text so that an error can quote what the user
 * typed. Bad text leaves as a UsageError, while the folder search reports a miss as an empty
 * result.
 */
#include "app/blastwater_options.hpp"

#include "game/run_limits.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Takes the whole piece or nothing: from_chars stops at the first character that does not fit, so
// "12a" fails the end test. Spaces and a leading plus are refused, a minus is accepted, and
// callers check their own range.
std::int64_t ParseInteger(std::string_view text, std::string_view what, std::string_view whole) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        throw UsageError("\"" + std::string(whole) + "\": " + std::string(what) + " is far too large");
    }
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError("\"" + std::string(whole) + "\": " + std::string(what) + " must be a whole number");
    }
    return value;
}

float ParseFloat(std::string_view text, std::string_view what, std::string_view whole) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" as numbers, so the finite test is needed to keep them out
    // of a position.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        throw UsageError("\"" + std::string(whole) + "\": " + std::string(what) + " must be a number");
    }
    return value;
}

std::int64_t ParseFrame(std::string_view text, std::string_view whole) {
    const std::int64_t frame = ParseInteger(text, "the frame", whole);
    if (frame < 1 || frame > maxRunFrames) {
        throw UsageError("\"" + std::string(whole) + "\": frames count from 1 to " +
                         std::to_string(maxRunFrames));
    }
    return frame;
}

// Splits "FRAME:REST" at the first colon.
std::pair<std::int64_t, std::string_view> SplitFrame(std::string_view text, std::string_view form) {
    // Cutting at the first colon lets the rest contain more of them: "5:a:b.png" gives frame 5 and
    // "a:b.png". The rest is a view into the caller's text and is valid as long as that text is.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        throw UsageError("\"" + std::string(text) + "\": expected " + std::string(form));
    }
    return {ParseFrame(text.substr(0, colon), text), text.substr(colon + 1)};
}

} // namespace

glm::vec2 ParseScreenSize(std::string_view text) {
    // "720x1280" is cut at position 3 into 720 and 1280. A second x stays in the height, where
    // ParseInteger refuses it.
    const auto x = text.find('x');
    if (x == std::string_view::npos) {
        throw UsageError("\"" + std::string(text) + "\": expected WIDTHxHEIGHT, e.g. 720x1280");
    }
    const std::int64_t width = ParseInteger(text.substr(0, x), "the width", text);
    const std::int64_t height = ParseInteger(text.substr(x + 1), "the height", text);
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        throw UsageError("\"" + std::string(text) +
                         "\": width and height must be between 1 and 16384 pixels");
    }
    return {static_cast<float>(width), static_cast<float>(height)};
}

TapRequest ParseTap(std::string_view text) {
    const auto [frame, rest] = SplitFrame(text, "FRAME:X,Y[+HOLD] or FRAME:@NAME");
    TapRequest tap;
    tap.frame = frame;
    // Tested before the search for a plus or a comma, so an object's name may contain both. The
    // position stays empty, which marks the tap as one by name, and the hold stays at 1.
    if (!rest.empty() && rest.front() == '@') {
        tap.objectName = std::string(rest.substr(1));
        if (tap.objectName.empty()) {
            throw UsageError("\"" + std::string(text) + "\": the object name after @ is empty");
        }
        return tap;
    }
    std::string_view point = rest;
    // For "120:360,640+30" the rest is "360,640+30": the hold is 30 and the point "360,640".
    // Without a plus the hold keeps its default of 1.
    if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
        point = rest.substr(0, plus);
        tap.holdFrames = ParseInteger(rest.substr(plus + 1), "the hold", text);
        if (tap.holdFrames < 0 || tap.holdFrames > maxRunFrames) {
            throw UsageError("\"" + std::string(text) + "\": the hold is a number of frames up to " +
                             std::to_string(maxRunFrames) + ", 0 for a press released within its frame");
        }
    }
    const auto comma = point.find(',');
    if (comma == std::string_view::npos) {
        throw UsageError("\"" + std::string(text) + "\": expected FRAME:X,Y[+HOLD] or FRAME:@NAME");
    }
    tap.position = glm::vec2(ParseFloat(point.substr(0, comma), "x", text),
                             ParseFloat(point.substr(comma + 1), "y", text));
    return tap;
}

ClickRequest ParseClick(std::string_view text) {
    const auto [frame, name] = SplitFrame(text, "FRAME:NAME");
    if (name.empty()) {
        throw UsageError("\"" + std::string(text) + "\": the button name is empty");
    }
    return {frame, std::string(name)};
}

ScreenshotRequest ParseScreenshot(std::string_view text) {
    const auto [frame, path] = SplitFrame(text, "FRAME:PATH");
    if (path.empty()) {
        throw UsageError("\"" + std::string(text) + "\": the picture's path is empty");
    }
    return {frame, std::string(path)};
}

std::uint64_t ParseSeed(std::string_view text) {
    std::uint64_t seed = 0;
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    // The largest seed, 18446744073709551615, still fits; one more is out of range and gives the
    // same message as text that is no number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (!digits || error != std::errc() || end != text.data() + text.size()) {
        throw UsageError("--seed: a whole number from 0 to 18446744073709551615 is expected, got \"" +
                         std::string(text) + "\"");
    }
    return seed;
}

std::filesystem::path ProgramFile(const std::filesystem::path& executable) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Where the system has no such link, the read fails through the error code and the name from
    // the command line is used instead.
    if (error || program.empty()) {
        program = fs::absolute(executable, error);
    }
    return program;
}

std::optional<std::filesystem::path> FindAssetsFolder(const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The error code keeps the test from throwing: a folder that is missing or cannot be read
    // counts as one without the game.
    const auto holdsGame = [&error](const fs::path& folder) {
        return fs::is_regular_file(folder / "scenes" / "game.json", error);
    };
    const fs::path programFolder = program.parent_path();
    // For /usr/bin/blastwater this tries /usr/bin/../share/blastwater, and the result is tidied to
    // /usr/share/blastwater.
    if (const fs::path installed = programFolder / ".." / "share" / "blastwater"; holdsGame(installed)) {
        return fs::weakly_canonical(installed, error);
    }
    for (fs::path folder = programFolder; !folder.empty(); folder = folder.parent_path()) {
        if (holdsGame(folder / "assets")) {
            return folder / "assets";
        }
        // The parent of the root is the root itself, so an absolute path would loop here without
        // this test; a relative one ends when it becomes empty.
        if (folder == folder.parent_path()) {
            break;
        }
    }
#ifdef BW_SOURCE_ASSETS_DIR
    // A build folder outside the source tree: the assets stay where the program was built from.
    if (holdsGame(BW_SOURCE_ASSETS_DIR)) {
        return fs::path(BW_SOURCE_ASSETS_DIR);
    }
#endif
    return std::nullopt;
}
