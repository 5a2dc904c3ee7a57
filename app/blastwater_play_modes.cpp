/*
 * Runs the game without a player: a scripted headless session, a bot that plays the stage list,
 * and the playback of a replay file. The scripted run schedules its input on the session and notes
 * it in a replay as it goes. The bot's run turns stages into table rows, in this process or in
 * forked workers that send the rows back through pipes, and then judges the list as a whole. The
 * functions return exit statuses: 0 for success, 1 for a failed run or outcome, 2 for input that
 * cannot be used.
 */
#include "app/blastwater_play_modes.hpp"

#include "engine/core/asset_error.hpp"
#include "engine/core/file_io.hpp"
#include "engine/core/log.hpp"
#include "game/autoplay.hpp"
#include "game/game_play_controller.hpp"
#include "game/replay.hpp"
#include "game/stage_difficulty.hpp"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fmt/format.h>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#if defined(__unix__) || defined(__APPLE__)
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// Taps at a pixel and clicks are scheduled before the first frame, while taps on a named object
// wait until their frame. The replay is saved after the last frame, so a run that ends in an
// exception leaves no record.
int RunHeadless(GameSession& session, const std::vector<TapRequest>& taps,
                const std::vector<ClickRequest>& clicks, std::int64_t frames,
                const std::optional<std::filesystem::path>& recordFile) {
    // The seed, rate, screen size and stage are noted before any frame runs, as the conditions the
    // recorded input belongs to.
    Replay record;
    record.seed = session.Options().seed;
    record.fps = session.Options().fps;
    record.screenSize = session.Options().screenSize;
    record.stage = session.Controller().currentStageIndex();
    if (session.Controller().currentStage) {
        record.stageName = session.Controller().currentStage->DisplayName();
    }
    // An object may move, so its position is looked up just before the tap's frame. A multimap
    // allows several named taps in one frame.
    std::multimap<std::int64_t, TapRequest> named;
    for (const auto& tap : taps) {
        if (tap.position) {
            session.ScheduleTap(tap.frame, *tap.position, tap.holdFrames);
            record.taps.push_back({tap.frame, *tap.position, tap.holdFrames});
        } else {
            named.emplace(tap.frame, tap);
        }
    }
    for (const auto& click : clicks) {
        session.ScheduleClick(click.frame, click.buttonName);
        record.clicks.push_back({click.frame, click.buttonName});
    }
    try {
        for (std::int64_t frame = 0; frame < frames; ++frame) {
            // The frame that the next call of Frame will run. A tap for it has to be scheduled
            // before that call.
            const std::int64_t next = session.FrameNumber() + 1;
            for (auto [tap, end] = named.equal_range(next); tap != end; ++tap) {
                if (const auto position = session.ScreenPositionOf(tap->second.objectName)) {
                    session.ScheduleTap(next, *position, tap->second.holdFrames);
                    // The replay gets the position that was found and not the name, so a named tap
                    // is recorded like any other.
                    record.taps.push_back({next, *position, tap->second.holdFrames});
                } else {
                    // When this call returns, the missing object is logged and the run goes on
                    // without the tap; an UnknownNameError ends the run with 2.
                    session.RequireObjectNamed("Tap", next, tap->second.objectName);
                    Engine::Log::Error("Tap at frame {0}: no object named {1} on the screen", next,
                                       tap->second.objectName);
                }
            }
            session.Frame();
        }
    } catch (const UnknownNameError& error) {
        std::cerr << "blastwater: " << error.what() << '\n';
        return 2;
    } catch (const Engine::AssetError& error) {
        // A stage is read when it is first played: a broken one is refused then as at the start.
        std::cerr << "blastwater: bad assets: " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "blastwater: the game failed at frame " << session.FrameNumber() << ": " << error.what()
                  << '\n';
        return 1;
    }
    Engine::Log::Info("Ran {0} frames", frames);
    if (recordFile) {
        // Taken from the session after the run, together with the result, so that a playback has
        // an outcome to be compared with.
        record.frames = session.FrameNumber();
        record.result = session.Controller().gameResult;
        try {
            SaveReplay(record, *recordFile);
        } catch (const ReplayError& error) {
            std::cerr << "blastwater: " << error.what() << '\n';
            return 1;
        }
    }
    return 0;
}

namespace {

AutoplayOptions BotOptions(const GameSessionOptions& options, const AutoplayRequest& request) {
    AutoplayOptions bot;
    bot.assetsDir = options.assetsDir;
    bot.seed = options.seed;
    bot.fps = options.fps;
    bot.screenSize = options.screenSize;
    bot.randomRuns = request.randomRuns;
    return bot;
}

/// Plays one stage and writes its replay; the row of the table.
StageDifficulty PlayOne(Autoplay& autoplay, std::int32_t index, const AutoplayRequest& request) {
    const AutoplayResult result = autoplay.PlayStage(index);
    if (request.recordFolder) {
        SaveReplay(result.replay, *request.recordFolder / fmt::format("stage{:02d}.replay", index + 1));
    }
    return DifficultyOf(result);
}

// The form in which a worker sends a row to the parent. Its keys and types have to match
// RowFromJson, where a missing key throws, so a field added to one must be added to the other.
nlohmann::json RowToJson(const StageDifficulty& row) {
    return {{"stage", row.stage},
            {"name", row.name},
            {"bodies", row.bodies},
            {"chargesAllowed", row.chargesAllowed},
            {"freeGround", row.freeGround},
            {"won", row.won},
            {"fewestTaps", row.fewestTaps},
            {"fewestCharges", row.fewestCharges},
            {"randomWins", row.randomWins},
            {"randomRuns", row.randomRuns},
            {"worstFrameMilliseconds", row.worstFrameMilliseconds}};
}

StageDifficulty RowFromJson(const nlohmann::json& json) {
    StageDifficulty row;
    row.stage = json.at("stage").get<int>();
    row.name = json.at("name").get<std::string>();
    row.bodies = json.at("bodies").get<int>();
    row.chargesAllowed = json.at("chargesAllowed").get<int>();
    row.freeGround = json.at("freeGround").get<bool>();
    row.won = json.at("won").get<bool>();
    row.fewestTaps = json.at("fewestTaps").get<int>();
    row.fewestCharges = json.at("fewestCharges").get<int>();
    row.randomWins = json.at("randomWins").get<int>();
    row.randomRuns = json.at("randomRuns").get<int>();
    row.worstFrameMilliseconds = json.at("worstFrameMilliseconds").get<double>();
    return row;
}

#if defined(__unix__) || defined(__APPLE__)
/// Plays `indices` in `jobs` worker processes (each a fork of this one, taking every jobs-th stage)
/// and hands each row to `done` in stage order as soon as it and the rows before it are in. A
/// worker that fails leaves its stages as not won, with the reason on standard error.
void PlayInWorkers(const GameSessionOptions& options, const AutoplayRequest& request,
                   const std::vector<std::int32_t>& indices,
                   const std::function<void(StageDifficulty)>& done) {
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string buffer;
    };
    // No more workers than stages, so that each has at least one to play. With 3 workers and 8
    // stages the first takes indices 0, 3 and 6, the second 1, 4 and 7, the third 2 and 5.
    const int jobs = std::min<int>(request.jobs, static_cast<int>(indices.size()));
    std::vector<Worker> workers;
    // A fork copies unwritten output too. Without the flush a worker could print the parent's
    // pending text a second time.
    std::cout << std::flush;
    std::cerr << std::flush;
    for (int job = 0; job < jobs; ++job) {
        int fds[2];
        if (::pipe(fds) != 0) {
            throw std::runtime_error("cannot make a pipe for a worker");
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            throw std::runtime_error("cannot start a worker process");
        }
        if (pid == 0) {
            ::close(fds[0]);
            // The child inherits the read ends of the earlier workers' pipes. They belong to the
            // parent alone, so the copies are closed.
            for (const Worker& other : workers) {
                ::close(other.fd);
            }
            // The child does not return from this block. It leaves through _exit, which skips the
            // exit handlers and static destructors copied from the parent.
            int status = 0;
            try {
                Autoplay autoplay(BotOptions(options, request));
                for (std::size_t i = static_cast<std::size_t>(job); i < indices.size();
                     i += static_cast<std::size_t>(jobs)) {
                    // dump without an indent gives one line and escapes line breaks inside
                    // strings, so the added newline marks the end of a row for the reader.
                    const std::string line = RowToJson(PlayOne(autoplay, indices[i], request)).dump() + "\n";
                    // A write to a pipe may take part of the data, so it is repeated from where it
                    // stopped.
                    for (std::size_t written = 0; written < line.size();) {
                        const ssize_t n = ::write(fds[1], line.data() + written, line.size() - written);
                        if (n <= 0) {
                            ::_exit(1);
                        }
                        written += static_cast<std::size_t>(n);
                    }
                }
            } catch (const std::exception& error) {
                std::cerr << "blastwater: a worker failed: " << error.what() << '\n' << std::flush;
                status = 1;
            }
            ::close(fds[1]);
            ::_exit(status);
        }
        ::close(fds[1]);
        // The parent has closed its write end by now. The pipe reports its end when no write end
        // is open, and later workers must not inherit this one either.
        workers.push_back({pid, fds[0], {}});
    }

    std::map<int, StageDifficulty> rows;
    std::size_t next = 0;
    // Passes on rows as far as they follow without a gap. If stage 3 arrives before stage 2 it
    // waits in the map, and the arrival of stage 2 releases both.
    auto handOver = [&] {
        while (next < indices.size()) {
            const auto found = rows.find(indices[next] + 1);
            if (found == rows.end()) {
                break;
            }
            done(found->second);
            ++next;
        }
    };
    // Entry w here and worker w belong together, so both lists keep their order and length to the
    // end.
    std::vector<pollfd> polls;
    for (const Worker& worker : workers) {
        polls.push_back({worker.fd, POLLIN, 0});
    }
    std::size_t open = workers.size();
    while (open > 0) {
        if (::poll(polls.data(), polls.size(), -1) < 0) {
            // A signal can interrupt the wait without anything being wrong; the wait is simply
            // started again.
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("cannot wait for the workers");
        }
        for (std::size_t w = 0; w < workers.size(); ++w) {
            if (polls[w].fd < 0 || (polls[w].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            char chunk[4096];
            // One read per report of poll, so a silent worker does not hold up the others. After a
            // hang-up the data left in the pipe is still read before read returns 0.
            const ssize_t n = ::read(polls[w].fd, chunk, sizeof chunk);
            if (n > 0) {
                workers[w].buffer.append(chunk, static_cast<std::size_t>(n));
                // A chunk may hold several rows or part of one. Whole lines are taken out, and the
                // remainder waits in the worker's own buffer for the next read.
                for (auto end = workers[w].buffer.find('\n'); end != std::string::npos;
                     end = workers[w].buffer.find('\n')) {
                    const StageDifficulty row =
                        RowFromJson(nlohmann::json::parse(workers[w].buffer.substr(0, end)));
                    rows.emplace(row.stage, row);
                    workers[w].buffer.erase(0, end + 1);
                }
                handOver();
            } else {
                ::close(polls[w].fd);
                // poll ignores a negative descriptor, so the entry can stay in place while the
                // others are served.
                polls[w].fd = -1;
                --open;
            }
        }
    }
    for (const Worker& worker : workers) {
        // Waiting collects the ended process. The status is not looked at: a failed worker shows
        // by the rows it did not send.
        int status = 0;
        ::waitpid(worker.pid, &status, 0);
    }
    // Stages whose worker failed before reporting them count as not won.
    for (const std::int32_t index : indices) {
        StageDifficulty lost;
        lost.stage = index + 1;
        // try_emplace leaves a reported row as it is, which works because rows stay in the map
        // after they are handed over.
        rows.try_emplace(lost.stage, lost);
    }
    // All indices have a row now, so this call reaches the end of the list.
    handOver();
}
#endif

} // namespace

// A single stage is judged by whether it was won. The whole list must also keep its rules, and the
// table is written even when a stage is lost or a rule is broken.
int RunAutoplay(const GameSessionOptions& options, const AutoplayRequest& request) {
    if (request.recordFolder) {
        std::filesystem::create_directories(*request.recordFolder);
    }
    // Also needed when workers do the playing, since the number of stages comes from it.
    Autoplay autoplay(BotOptions(options, request));
    const std::int32_t count = autoplay.StageCount();
    std::vector<std::int32_t> indices;
    if (request.stage) {
        if (*request.stage < 1 || *request.stage > count) {
            std::cerr << fmt::format("blastwater: --stage {} is not a stage of the list (1 to {})\n",
                                     *request.stage, count);
            return 2;
        }
        indices.push_back(*request.stage - 1);
    } else {
        for (std::int32_t index = 0; index < count; ++index) {
            indices.push_back(index);
        }
    }

    DifficultyTable table;
    bool allWon = true;
    std::cout << DifficultyHeader() << std::flush;
    // Takes rows in list order from either way of playing. It captures by reference, so the copy
    // kept in a std::function still updates these locals. The row is moved last, after it has been
    // printed.
    auto done = [&](StageDifficulty row) {
        allWon = allWon && row.won;
        std::cout << DifficultyRow(row) << std::flush;
        table.rows.push_back(std::move(row));
    };
#if defined(__unix__) || defined(__APPLE__)
    // One stage gains nothing from a worker. The block after the else plays the stages in this
    // process, and it is the sole way where fork is not available.
    if (request.jobs > 1 && indices.size() > 1) {
        PlayInWorkers(options, request, indices, done);
    } else
#endif
    {
        for (const std::int32_t index : indices) {
            done(PlayOne(autoplay, index, request));
        }
    }
    if (request.stage) {
        return allWon ? 0 : 1;
    }
    const auto problems = DifficultyProblems(table.rows);
    for (const std::string& problem : problems) {
        std::cout << "Rule broken: " << problem << '\n';
    }
    if (problems.empty()) {
        std::cout << "Every rule of the stage list holds.\n";
    }
    if (request.tableFile) {
        table.contentHash = StageContentHash(options.assetsDir);
        // An empty string means the file was written; otherwise it is the reason, and the status
        // is 1 whatever the stages did.
        const std::string failure =
            Engine::WriteFileAtomically(*request.tableFile, FormatDifficultyTable(table));
        if (!failure.empty()) {
            std::cerr << "blastwater: " << request.tableFile->string() << ": cannot be written: " << failure
                      << '\n';
            return 1;
        }
    }
    return allWon && problems.empty() ? 0 : 1;
}

int RunReplayFile(const std::filesystem::path& file, const std::filesystem::path& assetsDir) {
    Replay replay;
    try {
        replay = LoadReplay(file);
    } catch (const ReplayError& error) {
        std::cerr << "blastwater: " << error.what() << '\n';
        return 2;
    }
    ReplayOutcome outcome;
    try {
        outcome = PlayReplay(replay, assetsDir);
    } catch (const UnknownNameError& error) {
        std::cerr << "blastwater: " << file.string() << ": " << error.what() << '\n';
        return 2;
    } catch (const ReplayError& error) {
        std::cerr << "blastwater: " << file.string() << ": " << error.what() << '\n';
        return 2;
    }
    // A replay without a recorded result has nothing to differ from and passes. The order of the
    // test also keeps the empty value from being read, here and in the text below.
    const bool same = !replay.result || *replay.result == outcome.result;
    std::cout << fmt::format("Replay {0}: stage {1} {2}, {3} after {4} frames{5}\n", file.string(),
                             replay.stage + 1, replay.stageName, GameResultName(outcome.result),
                             outcome.frames,
                             same ? "" : " (recorded " + GameResultName(*replay.result) + ")");
    return same ? 0 : 1;
}
