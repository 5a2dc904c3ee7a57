#include "game/replay.hpp"

#include "engine/util/settings_store.hpp"

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

using Result = GamePlayController::GameResult;
using Json = nlohmann::ordered_json;

constexpr std::pair<Result, const char*> resultNames[] = {
    {Result::None, "None"}, {Result::Win, "Win"}, {Result::Lose, "Lose"}, {Result::TimesUp, "TimesUp"}};

Result ResultNamed(const std::string& name, const std::filesystem::path& file) {
    for (const auto& [result, text] : resultNames) {
        if (name == text) {
            return result;
        }
    }
    throw ReplayError(file.string() + ": unknown result \"" + name + "\"");
}

} // namespace

std::string GameResultName(Result result) {
    for (const auto& [value, text] : resultNames) {
        if (value == result) {
            return text;
        }
    }
    return std::to_string(static_cast<int>(result));
}

Replay LoadReplay(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw ReplayError(file.string() + ": cannot be read");
    }
    Replay replay;
    try {
        const Json json = Json::parse(in);
        replay.seed = json.at("seed").get<std::uint64_t>();
        replay.stage = json.at("stage").get<std::int32_t>();
        replay.stageName = json.value("stageName", std::string());
        replay.fps = json.value("fps", 60.0f);
        if (json.contains("size")) {
            replay.screenSize = {json["size"].at(0).get<float>(), json["size"].at(1).get<float>()};
        }
        replay.frames = json.at("frames").get<std::int64_t>();
        for (const auto& tap : json.value("taps", Json::array())) {
            replay.taps.push_back({tap.at("frame").get<std::int64_t>(),
                                   {tap.at("x").get<float>(), tap.at("y").get<float>()},
                                   tap.value("hold", std::int64_t{1})});
        }
        for (const auto& click : json.value("clicks", Json::array())) {
            replay.clicks.push_back(
                {click.at("frame").get<std::int64_t>(), click.at("button").get<std::string>()});
        }
        if (json.contains("result")) {
            replay.result = ResultNamed(json["result"].get<std::string>(), file);
        }
    } catch (const Json::exception& error) {
        throw ReplayError(file.string() + ": not a replay: " + error.what());
    }
    if (replay.frames < 1 || !(replay.fps > 0.0f) || replay.stage < 0) {
        throw ReplayError(file.string() + ": frames, fps must be positive and the stage not negative");
    }
    for (const auto& tap : replay.taps) {
        if (tap.frame < 1 || tap.holdFrames < 0) {
            throw ReplayError(file.string() + ": a tap's frame counts from 1 and its hold from 0");
        }
    }
    return replay;
}

void SaveReplay(const Replay& replay, const std::filesystem::path& file) {
    Json json;
    json["seed"] = replay.seed;
    json["stage"] = replay.stage;
    json["stageName"] = replay.stageName;
    json["fps"] = replay.fps;
    json["size"] = {replay.screenSize.x, replay.screenSize.y};
    json["frames"] = replay.frames;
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
    std::ofstream out(file, std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out) {
        throw ReplayError(file.string() + ": cannot be written");
    }
}

GameSessionOptions ReplaySessionOptions(const Replay& replay, const std::filesystem::path& assetsDir) {
    GameSessionOptions options;
    options.assetsDir = assetsDir;
    options.fps = replay.fps;
    options.screenSize = replay.screenSize;
    options.seed = replay.seed;
    options.settings = std::make_shared<Engine::SettingsStore>();
    options.settings->WriteInt("level", replay.stage);
    return options;
}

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
    ScheduleReplay(replay, session);
    ReplayOutcome outcome;
    outcome.frameMilliseconds.reserve(static_cast<std::size_t>(replay.frames));
    for (std::int64_t frame = 0; frame < replay.frames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        session.Frame();
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        outcome.frameMilliseconds.push_back(spent.count());
    }
    outcome.frames = session.FrameNumber();
    outcome.result = session.Controller().gameResult;
    return outcome;
}
