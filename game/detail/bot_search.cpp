/*
 * Finds winning tap sequences by beam search: each level extends every kept run by one tap or a
 * wait, judges the longer plan, and passes the best open runs to the next level. Expand replays a
 * node up to its decision to list the candidates, Try files each one as a win or an open run, and
 * Kept cuts the level to the beam width. The entry positions and the candidate ranking are shared
 * by all trials of a search. Minimise works afterwards on a finished win, judging it again with
 * taps left out.
 */
#include "game/detail/bot_search.hpp"

#include "game/detail/bot_candidates.hpp"
#include "game/detail/bot_judge.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace Bot {

namespace {

/// The state of one search: the stage as entered, its ground, the ranking and what was found.
class BeamSearch {
public:
    // Options, assets, root and ranking are held by reference and must outlive the search. Whether
    // to fill the ranking is decided once here, since the map stops being empty after its first
    // entry.
    BeamSearch(const AutoplayOptions& options, const Assets& assets, const Replay& root, bool freeOnly,
               std::map<std::string, double>& ranking)
        : _options(options), _assets(assets), _root(root), _freeOnly(freeOnly), _ranking(ranking),
          _fillRanking(ranking.empty()) {}

    SearchOutcome Run(bool freeGround) {
        // The score of -1e18 lets the first kept run with any ordinary score replace the root as
        // the best.
        std::vector<Node> beam{Node{_root, firstTapFrame, false, -1e18}};
        _outcome.best = beam.front();
        const int maxLevels = _options.maxTaps + 3; // a few waits besides the taps
        std::optional<int> winLevel;
        for (int level = 0; level < maxLevels && !beam.empty(); ++level) {
            std::vector<Node> next;
            for (const Node& node : beam) {
                Expand(node, level, next);
            }
            if (!_outcome.wins.empty() && !winLevel) {
                winLevel = level;
            }
            // A run with fewer charges may need one tap more where free ground can stand in for one.
            if (winLevel && (_freeOnly || !freeGround || level > *winLevel)) {
                break;
            }
            beam = Kept(std::move(next));
            if (!beam.empty() && beam.front().score > _outcome.best.score) {
                _outcome.best = beam.front();
            }
        }
        // The outcome is moved out, so one BeamSearch serves for a single Run.
        return std::move(_outcome);
    }

private:
    /// Tries every candidate tap (and a wait) after `node`: wins are kept, runs still open go to `next`.
    void Expand(const Node& node, int level, std::vector<Node>& next) {
        // Waits add no tap to the plan, so they do not count towards this limit.
        if (static_cast<int>(node.plan.taps.size()) >= _options.maxTaps) {
            return;
        }
        // Stops one frame short of the decision (frame 19 for a decision at 20), so the candidates
        // are read from the stage just as the tap will find it.
        auto now = Bot::Run(node.plan, _assets, node.decision - 1, Until::Frame);
        GamePlayController& c = now->Controller();
        if (c.gameResult != Result::None || c.placeTNTTimes >= c.placeTNTTimeLimit) {
            return;
        }
        if (_start.empty()) {
            auto fresh = Bot::Run(_root, _assets, 0, Until::Frame);
            _start = StartPositions(*fresh);
        }
        const int chargesLeft = c.placeTNTTimeLimit - c.placeTNTTimes;
        const bool exhaustive = level == 0;
        // The first level goes without the ranking because its own scores are what fill it.
        auto candidates = Candidates(*now, exhaustive ? nullptr : &_ranking,
                                     exhaustive ? 0 : static_cast<std::size_t>(_options.candidatesPerTap),
                                     _freeOnly, _options.groundSpacing);
        // A node reached by waiting gets no second wait: a tap must come between two waits.
        if (!node.waited) {
            candidates.push_back(Candidate{"wait", std::nullopt, false});
        }
        // `c` refers into this session and must not be used from here on; the charges left were
        // copied out above.
        now.reset();
        for (const Candidate& candidate : candidates) {
            Try(node, candidate, exhaustive, chargesLeft, next);
        }
    }

    void Try(const Node& node, const Candidate& candidate, bool exhaustive, int chargesLeft,
             std::vector<Node>& next) {
        Replay trial = node.plan;
        if (candidate.pixel) {
            trial.taps.push_back({node.decision, *candidate.pixel, 1});
        }
        // A first tap, and a tap that spends the last charge, are followed until the attempt is
        // decided: whether one tap alone wins is then known for every candidate.
        const bool last = candidate.spendsCharge && chargesLeft == 1;
        const bool toTheEnd = (exhaustive && candidate.pixel) || last;
        const std::int64_t judgeAt = node.decision + _options.lookaheadFrames;
        // At 60 fps a decision at frame 20 is followed to frame 20 + 16 * 60 = 980.
        const std::int64_t endAt =
            toTheEnd ? node.decision + static_cast<std::int64_t>(lastChargeSeconds * _options.fps) : judgeAt;
        const Judgement judged = Judge(trial, _assets, _start, _ground, judgeAt, endAt);
        ++_outcome.simulated;
        if (exhaustive && _fillRanking && candidate.pixel) {
            _ranking[candidate.key] = judged.score;
        }
        if (judged.won) {
            // The judged end becomes the plan's length, which Better uses as its last tie-break.
            trial.frames = judged.endFrame;
            _outcome.wins.push_back({trial, judged.taps, judged.charges});
            return;
        }
        if (!judged.alive) {
            return;
        }
        const bool wait = !candidate.pixel;
        // A wait hands on the same taps and only moves the decision later.
        next.push_back({std::move(trial),
                        node.decision + (wait ? _options.waitFrames : _options.tapSpacingFrames), wait,
                        judged.score});
    }

    /// The best `beamWidth` of the open runs, one of each group that scored alike.
    std::vector<Node> Kept(std::vector<Node> next) const {
        std::stable_sort(next.begin(), next.end(),
                         [](const Node& a, const Node& b) { return a.score > b.score; });
        std::vector<Node> kept;
        for (auto& node : next) {
            // Taps that changed nothing score alike: keep one of them.
            const bool same = std::any_of(kept.begin(), kept.end(), [&node](const Node& k) {
                // The tap count is compared too, so a wait is not dropped in favour of a tap with
                // the same score. Among exact ties the stable sort lets the run tried first
                // survive.
                return std::abs(k.score - node.score) < 1e-6 && k.plan.taps.size() == node.plan.taps.size();
            });
            if (!same) {
                kept.push_back(std::move(node));
            }
            // Checked after adding, so even a beam width of 0 keeps one run.
            if (static_cast<int>(kept.size()) >= _options.beamWidth) {
                break;
            }
        }
        return kept;
    }

    const AutoplayOptions& _options;
    const Assets& _assets;
    const Replay& _root;
    bool _freeOnly;
    std::map<std::string, double>& _ranking;
    bool _fillRanking;
    Positions _start;
    std::vector<GroundBox> _ground;
    SearchOutcome _outcome;
};

} // namespace

// Two taps with three charges beat three taps with one. Wins equal in all three values compare
// false both ways, as a strict ordering needs.
bool Better(const Win& a, const Win& b) {
    if (a.taps != b.taps) {
        return a.taps < b.taps;
    }
    if (a.charges != b.charges) {
        return a.charges < b.charges;
    }
    return a.plan.frames < b.plan.frames;
}

SearchOutcome Search(const AutoplayOptions& options, const Assets& assets, const Replay& root, bool freeOnly,
                     bool freeGround, std::map<std::string, double>& ranking) {
    return BeamSearch(options, assets, root, freeOnly, ranking).Run(freeGround);
}

Win Minimise(Win win, const Assets& assets, const AutoplayOptions& options, int& simulated) {
    const Positions none;
    std::vector<GroundBox> ground;
    // The test on the size keeps at least one tap, so `shorter.taps.back()` below has an element
    // to return.
    for (std::size_t i = win.plan.taps.size(); i-- > 0 && win.plan.taps.size() > 1;) {
        Replay shorter = win.plan;
        shorter.taps.erase(shorter.taps.begin() + static_cast<std::ptrdiff_t>(i));
        const std::int64_t end =
            shorter.taps.back().frame + static_cast<std::int64_t>(lastChargeSeconds * options.fps);
        const Judgement judged = Judge(shorter, assets, none, ground, end, end);
        ++simulated;
        if (judged.won) {
            shorter.frames = judged.endFrame;
            win = {std::move(shorter), judged.taps, judged.charges};
            // Starts again from the new last tap, since a tap needed before may be needless now.
            // Dropping index 1 of three taps leaves two and sets `i` to 2, so index 1 is tried
            // next.
            i = win.plan.taps.size();
        }
    }
    return win;
}

} // namespace Bot
