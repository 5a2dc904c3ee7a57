/*
 * Reads, checks, writes and plays back recorded attempts. `LoadReplay` reads a file of limited
 * size and hands the text to `ParseReplay`, where a `ReplayReader` checks each member before it
 * enters the `Replay`; bad input ends in a `ReplayError`. `PlayReplay` builds a session from the
 * recorded settings, schedules the whole input and then runs the recorded number of frames.
 * `SaveReplay` writes the members the parser looks for, so the two have to change together.
 */
#include "game/replay.hpp"

#include "engine/core/file_io.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/util/settings_store.hpp"
#include "game/run_limits.hpp"
#include "stage/stage_setting.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;
using Json = nlohmann::ordered_json;

// One table serves both directions, so a result listed here is written under the same name that
// `ResultNamed` accepts.
constexpr std::pair<Result, const char*> resultNames[] = {
    {Result::None, "None"}, {Result::Win, "Win"}, {Result::Lose, "Lose"}, {Result::TimesUp, "TimesUp"}};

// A replay is a few kilobytes; one far larger is not a replay of ours.
constexpr std::size_t maxReplayBytes = 64 << 20;

// Reads the members of a replay, each checked where it enters, and names the place of a bad one.
class ReplayReader {
public:
    explicit ReplayReader(std::string name) : _name(std::move(name)) {}

    // Marked as not returning, which lets the checks below end in a call to it without a return
    // value. An empty `pointer` stands for the whole document and drops the "at" part of the
    // message.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& reason) const {
        throw ReplayError(_name + ": " + (pointer.empty() ? reason : "at " + pointer + ": " + reason));
    }

    // `pointer` names the object searched, not the missing member. The returned reference points
    // into the parsed document and is valid only as long as that is.
    const Json& Member(const Json& object, const std::string& pointer, const char* key) const {
        const auto it = object.find(key);
        if (it == object.end()) {
            Fail(pointer, std::string("not a replay: it has no \"") + key + "\"");
        }
        return *it;
    }

    // Accepts 3 and 3.0 but not 3.5. The JSON library stores numbers as unsigned, signed or
    // floating, and each form has its own branch so that the range is checked without a wrapping
    // conversion.
    std::int64_t Integer(const Json& value, const std::string& pointer, std::int64_t min,
                         std::int64_t max) const {
        const bool whole =
            value.is_number_integer() ||
            (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>());
        // An unsigned value above the `int64_t` maximum must not be cast, as it would turn
        // negative. It falls through to the last branch and is compared with the range as a
        // double.
        if (whole && value.is_number_unsigned() &&
            value.get<std::uint64_t>() <=
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            const auto number = static_cast<std::int64_t>(value.get<std::uint64_t>());
            if (number >= min && number <= max) {
                return number;
            }
        } else if (whole && value.is_number_integer() && !value.is_number_unsigned()) {
            const auto number = value.get<std::int64_t>();
            if (number >= min && number <= max) {
                return number;
            }
        } else if (whole) {
            // The range is tested before the cast, because converting a double that does not fit
            // the integer type is undefined behaviour.
            const double number = value.get<double>();
            if (number >= static_cast<double>(min) && number <= static_cast<double>(max)) {
                return static_cast<std::int64_t>(number);
            }
        }
        Fail(pointer, fmt::format("expected a whole number from {} to {}, found {}", min, max, value.dump()));
    }

    // Kept apart from `Integer` because a seed may use all 64 bits, more than `int64_t` holds. A
    // floating form such as 5.0 is refused; a double is exact for every whole number only up to
    // 2^53.
    std::uint64_t Seed(const Json& value, const std::string& pointer) const {
        if (value.is_number_unsigned()) {
            return value.get<std::uint64_t>();
        }
        if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
            return static_cast<std::uint64_t>(value.get<std::int64_t>());
        }
        Fail(pointer, "expected a whole number from 0 to 18446744073709551615, found " + value.dump());
    }

    // Compared as a double, before narrowing to `float`, so the limits apply to the number as it
    // was written.
    float Number(const Json& value, const std::string& pointer, double min, double max) const {
        if (value.is_number()) {
            const double number = value.get<double>();
            if (number >= min && number <= max) {
                return static_cast<float>(number);
            }
        }
        Fail(pointer, fmt::format("expected a number from {} to {}, found {}", min, max, value.dump()));
    }

    const std::string& Text(const Json& value, const std::string& pointer) const {
        if (!value.is_string()) {
            Fail(pointer, "expected a string, found " + value.dump());
        }
        return value.get_ref<const std::string&>();
    }

    // A missing list counts as empty, so a replay without taps or clicks is valid. The empty array
    // is static because a reference to it is returned.
    const Json& List(const Json& object, const char* key) const {
        static const Json empty = Json::array();
        const auto it = object.find(key);
        if (it == object.end()) {
            return empty;
        }
        if (!it->is_array()) {
            Fail(std::string("/") + key, "expected an array");
        }
        return *it;
    }

    const Json& Entry(const Json& value, const std::string& pointer) const {
        if (!value.is_object()) {
            Fail(pointer, "expected an object");
        }
        return value;
    }

private:
    std::string _name;
};

// The match is exact, including case: "Win" is accepted, "win" is not.
Result ResultNamed(const std::string& name, const ReplayReader& reader) {
    for (const auto& [result, text] : resultNames) {
        if (name == text) {
            return result;
        }
    }
    reader.Fail("/result", "unknown result \"" + name + "\"");
}

} // namespace

std::string GameResultName(Result result) {
    for (const auto& [value, text] : resultNames) {
        if (value == result) {
            return text;
        }
    }
    // A value outside the table is given as its number, so this function does not fail.
    return std::to_string(static_cast<int>(result));
}

Replay ParseReplay(std::string_view text, const std::string& name) {
    const ReplayReader reader(name);
    // Nesting is checked on the raw text, before the parser builds a tree from it.
    if (const auto tooDeep = Engine::FindTooDeepNesting(text)) {
        reader.Fail("", "not a replay: " + tooDeep->Describe(Engine::maxJsonNesting));
    }
    Json json;
    try {
        // Parser exceptions are turned into `ReplayError`, so callers see malformed JSON and bad
        // members as the same kind of failure.
        json = Json::parse(text);
    } catch (const Json::exception& error) {
        reader.Fail("", std::string("not a replay: ") + error.what());
    }
    if (!json.is_object()) {
        reader.Fail("", "not a replay: expected a JSON object");
    }
    Replay replay;
    replay.seed = reader.Seed(reader.Member(json, "", "seed"), "/seed");
    // The limit is one below the largest 32-bit value, so the stage number as shown, index + 1,
    // still fits the type.
    replay.stage = static_cast<std::int32_t>(reader.Integer(reader.Member(json, "", "stage"), "/stage", 0,
                                                            std::numeric_limits<std::int32_t>::max() - 1));
    // The name, the frame rate and the size are optional: when one is absent, the default in
    // `Replay` stays.
    if (const auto it = json.find("stageName"); it != json.end()) {
        replay.stageName = reader.Text(*it, "/stageName");
    }
    if (const auto it = json.find("fps"); it != json.end()) {
        replay.fps = reader.Number(*it, "/fps", 1.0, 1000.0);
    }
    if (const auto it = json.find("size"); it != json.end()) {
        if (!it->is_array() || it->size() != 2) {
            reader.Fail("/size", "expected [width, height]");
        }
        replay.screenSize = {reader.Number((*it)[0], "/size/0", 1.0, 16384.0),
                             reader.Number((*it)[1], "/size/1", 1.0, 16384.0)};
    }
    replay.frames = reader.Integer(reader.Member(json, "", "frames"), "/frames", 1, maxRunFrames);
    const Json& taps = reader.List(json, "taps");
    for (std::size_t i = 0; i < taps.size(); ++i) {
        const std::string at = "/taps/" + std::to_string(i);
        const Json& tap = reader.Entry(taps[i], at);
        ReplayTap parsed;
        // Input frames count from 1 and are held to the general run limit, not to this replay's
        // own `frames`, so a tap later than the last frame is still accepted.
        parsed.frame = reader.Integer(reader.Member(tap, at, "frame"), at + "/frame", 1, maxRunFrames);
        // A press far off the screen is harmless, but it stays a float.
        parsed.position = {reader.Number(reader.Member(tap, at, "x"), at + "/x", -1e9, 1e9),
                           reader.Number(reader.Member(tap, at, "y"), at + "/y", -1e9, 1e9)};
        if (const auto hold = tap.find("hold"); hold != tap.end()) {
            parsed.holdFrames = reader.Integer(*hold, at + "/hold", 0, maxRunFrames);
        }
        replay.taps.push_back(parsed);
    }
    const Json& clicks = reader.List(json, "clicks");
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const std::string at = "/clicks/" + std::to_string(i);
        const Json& click = reader.Entry(clicks[i], at);
        replay.clicks.push_back(
            {reader.Integer(reader.Member(click, at, "frame"), at + "/frame", 1, maxRunFrames),
             reader.Text(reader.Member(click, at, "button"), at + "/button")});
    }
    // Without this member the result stays unset, which is different from a recorded "None".
    if (const auto it = json.find("result"); it != json.end()) {
        replay.result = ResultNamed(reader.Text(*it, "/result"), reader);
    }
    return replay;
}

Replay LoadReplay(const std::filesystem::path& file) {
    std::string text;
    if (const std::string failure = Engine::ReadRegularFile(file, maxReplayBytes, text); !failure.empty()) {
        throw ReplayError(failure);
    }
    return ParseReplay(text, file.string());
}

void SaveReplay(const Replay& replay, const std::filesystem::path& file) {
    Json json;
    json["seed"] = replay.seed;
    json["stage"] = replay.stage;
    json["stageName"] = replay.stageName;
    json["fps"] = replay.fps;
    json["size"] = {replay.screenSize.x, replay.screenSize.y};
    json["frames"] = replay.frames;
    // Left out when unset, so loading the file again gives an unset result as well.
    if (replay.result) {
        json["result"] = GameResultName(*replay.result);
    }
    json["taps"] = Json::array();
    for (const auto& tap : replay.taps) {
        json["taps"].push_back(
            {{"frame", tap.frame}, {"x", tap.position.x}, {"y", tap.position.y}, {"hold", tap.holdFrames}});
    }
    json["clicks"] = Json::array();
    for (const auto& click : replay.clicks) {
        json["clicks"].push_back({{"frame", click.frame}, {"button", click.buttonName}});
    }
    // The replace handler substitutes invalid UTF-8, for instance in a button name; with the
    // library's default handling `dump` would throw instead.
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    if (const std::string failure = Engine::WriteFileAtomically(file, text); !failure.empty()) {
        throw ReplayError("the replay " + file.string() + " was not written: " + failure);
    }
}

GameSessionOptions ReplaySessionOptions(const Replay& replay, const std::filesystem::path& assetsDir) {
    GameSessionOptions options;
    options.assetsDir = assetsDir;
    options.fps = replay.fps;
    options.screenSize = replay.screenSize;
    options.seed = replay.seed;
    // The session gets a new store holding only the stage written below, so the player's saved
    // settings do not influence the playback.
    options.settings = std::make_shared<Engine::SettingsStore>();
    options.settings->WriteInt("level", replay.stage);
    return options;
}

// Queues all input up front, so it has to be called before the session's frames are run, as
// `PlayReplay` does.
void ScheduleReplay(const Replay& replay, GameSession& session) {
    for (const auto& tap : replay.taps) {
        session.ScheduleTap(tap.frame, tap.position, tap.holdFrames);
    }
    for (const auto& click : replay.clicks) {
        session.ScheduleClick(click.frame, click.buttonName);
    }
}

ReplayOutcome PlayReplay(const Replay& replay, const std::filesystem::path& assetsDir) {
    GameSession session(ReplaySessionOptions(replay, assetsDir));
    // The number of stages is known only once the session exists, so `ParseReplay` cannot make
    // this check. It matters because a level beyond the list is wrapped into range: with 5 stages,
    // index 7 would play index 2 instead of failing.
    const std::int32_t stages = session.Controller().stageSetting->StageCount();
    if (replay.stage >= stages) {
        throw ReplayError(fmt::format("its stage {} is not in the stage list, which has {} stages",
                                      static_cast<std::int64_t>(replay.stage) + 1, stages));
    }
    ScheduleReplay(replay, session);
    ReplayOutcome outcome;
    // Reserved for a usual run only: a long replay grows the list as it plays.
    outcome.frameMilliseconds.reserve(
        static_cast<std::size_t>(std::min<std::int64_t>(replay.frames, 1 << 16)));
    for (std::int64_t frame = 0; frame < replay.frames; ++frame) {
        // Only `Frame` lies between the two clock readings, so storing the measurement is not
        // counted. The steady clock does not go backwards, so no duration is negative.
        const auto start = std::chrono::steady_clock::now();
        session.Frame();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        outcome.frameMilliseconds.push_back(spent.count());
    }
    // Both values are read from the session after the run. The recorded result is not compared
    // here; a caller that wants to know whether the playback matched has to do that.
    outcome.frames = session.FrameNumber();
    outcome.result = session.Controller().gameResult;
    return outcome;
}
