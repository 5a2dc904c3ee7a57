#include "game/autoplay.hpp"

#include "game/detail/bot_random_play.hpp"
#include "game/detail/bot_runs.hpp"
#include "game/detail/bot_search.hpp"
#include "game/detail/bot_stage_view.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_setting.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

// The bot's parts live in game/detail/bot_*: playing a run, what a stage looks like to it, the
// candidate taps, judging a run, the search and random play. Here they meet, one stage at a time.

namespace {

using Bot::Result;
using Bot::Win;

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

/// What the stage is at entry: its name, its registered objects, its allowance and free ground.
void DescribeStage(const Replay& root, const Bot::Assets& assets, AutoplayResult& result) {
    auto entry = Bot::Run(root, assets, 0, Bot::Until::Frame);
    const GamePlayController& c = entry->Controller();
    result.stageName = c.currentStage ? c.currentStage->DisplayName() : "";
    result.bodies = static_cast<int>(c.targets().size());
    result.chargesAllowed = c.placeTNTTimeLimit;
    const auto ground = Bot::GroundBoxes(c);
    result.freeGround =
        std::any_of(ground.begin(), ground.end(), [](const Bot::GroundBox& b) { return b.free; });
}

/// Every win of the searches and of random play. `best` is the main search's best run.
std::vector<Win> FindWins(const AutoplayOptions& options, const Bot::Assets& assets, const Replay& root,
                          AutoplayResult& result, Bot::Node& best) {
    std::map<std::string, double> ranking;
    Bot::SearchOutcome main = Bot::Search(options, assets, root, false, result.freeGround, ranking);
    result.candidatesSimulated += main.simulated;
    std::vector<Win> wins = std::move(main.wins);
    best = std::move(main.best);
    if (result.freeGround) {
        Bot::SearchOutcome free = Bot::Search(options, assets, root, true, true, ranking);
        result.candidatesSimulated += free.simulated;
        wins.insert(wins.end(), free.wins.begin(), free.wins.end());
    }
    for (int run = 0; run < options.randomRuns; ++run) {
        Bot::RandomOutcome random = Bot::RandomRun(options, assets, result.stageIndex, result.stageName, run);
        ++result.randomRuns;
        if (random.won) {
            ++result.randomWins;
            wins.push_back({std::move(random.plan), random.taps, random.charges});
        }
    }
    return wins;
}

/// The wins with the fewest taps, then charges, first; the best few are cut to what they need and
/// the best of them is the stage's replay.
void ChooseWin(std::vector<Win>& wins, const AutoplayOptions& options, const Bot::Assets& assets,
               AutoplayResult& result) {
    std::stable_sort(wins.begin(), wins.end(), Bot::Better);
    constexpr std::size_t minimised = 8;
    for (std::size_t i = 0; i < std::min(minimised, wins.size()); ++i) {
        wins[i] = Bot::Minimise(std::move(wins[i]), assets, options, result.candidatesSimulated);
    }
    result.replay = std::min_element(wins.begin(), wins.end(), Bot::Better)->plan;
    result.fewestTaps = std::min_element(wins.begin(), wins.end(), [](const Win& a, const Win& b) {
                            return a.taps < b.taps;
                        })->taps;
    result.fewestCharges = std::min_element(wins.begin(), wins.end(), [](const Win& a, const Win& b) {
                               return a.charges < b.charges;
                           })->charges;
}

/// Without a win: the best run, its last taps left to play out (the attempt settles on its own).
Replay Fallback(Replay best, const AutoplayOptions& options, const Bot::Assets& assets) {
    const std::int64_t lastTap = best.taps.empty() ? Bot::firstTapFrame : best.taps.back().frame;
    auto run =
        Bot::Run(best, assets, lastTap + static_cast<std::int64_t>(Bot::lastChargeSeconds * options.fps),
                 Bot::Until::Result);
    best.frames = run->FrameNumber();
    return best;
}

/// The chosen run once more, in fresh sessions: proof that it wins, and its frame times. It is
/// played three times and each frame counts with its fastest time, so that a moment the machine
/// spent on something else does not count as the stage's.
ReplayOutcome ConfirmAndTime(const AutoplayOptions& options, AutoplayResult& result) {
    constexpr int timedPlays = 3;
    ReplayOutcome outcome;
    std::vector<double> fastest;
    {
        Bot::QuietLog quiet;
        for (int play = 0; play < timedPlays; ++play) {
            outcome = PlayReplay(result.replay, options.assetsDir);
            fastest.resize(outcome.frameMilliseconds.size(), std::numeric_limits<double>::max());
            for (std::size_t i = 0; i < fastest.size(); ++i) {
                fastest[i] = std::min(fastest[i], outcome.frameMilliseconds[i]);
            }
        }
    }
    result.medianFrameMilliseconds = Median(fastest);
    result.worstFrameMilliseconds = fastest.empty() ? 0.0 : *std::max_element(fastest.begin(), fastest.end());
    return outcome;
}

} // namespace

Autoplay::Autoplay(AutoplayOptions options) : _options(std::move(options)) {}

std::int32_t Autoplay::StageCount() {
    Bot::QuietLog quiet;
    Replay probe;
    probe.seed = _options.seed;
    GameSession session(ReplaySessionOptions(probe, _options.assetsDir));
    return session.Controller().stageSetting->StageCount();
}

AutoplayResult Autoplay::PlayStage(std::int32_t stageIndex) {
    AutoplayResult result;
    result.stageIndex = stageIndex;
    Replay root;
    root.seed = _options.seed;
    root.stage = stageIndex;
    root.fps = _options.fps;
    root.screenSize = _options.screenSize;
    std::vector<Win> wins;
    {
        Bot::QuietLog quiet;
        const Bot::Assets assets{_options.assetsDir,
                                 std::make_shared<Engine::AssetStore>(_options.assetsDir)};
        DescribeStage(root, assets, result);
        Bot::Node best;
        wins = FindWins(_options, assets, root, result, best);
        if (!wins.empty()) {
            ChooseWin(wins, _options, assets, result);
        } else {
            result.replay = Fallback(best.plan, _options, assets);
        }
    }
    const ReplayOutcome outcome = ConfirmAndTime(_options, result);
    result.replay.stageName = result.stageName;
    result.replay.result = outcome.result;
    result.won = !wins.empty() && outcome.result == Result::Win;
    return result;
}
