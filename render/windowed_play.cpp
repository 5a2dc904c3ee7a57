/*
 * Runs the windowed game and turns whatever it throws into a status and a message for the caller.
 */
#include "render/windowed_play.hpp"

#include "game/game_session.hpp"

#include <exception>
#include <string>

void BlastwaterPlayWindowed(GameSession& session, const Render::WindowedRunOptions& options,
                            Render::WindowedPlayOutcome& outcome) noexcept {
    using Render::WindowedPlayStatus;
    // Clears an outcome the caller reuses; `frames` stays 0 after a failure, since it is set only
    // when the run returns.
    outcome = Render::WindowedPlayOutcome{};
    // The narrower handlers come first: a `WindowError` is also a `std::exception` and would
    // otherwise end as `Failed`.
    try {
        outcome.frames = Render::RunWindowed(session, options).frames;
    } catch (const UnknownNameError& error) {
        outcome.status = WindowedPlayStatus::UnknownName;
        outcome.message = error.what();
    } catch (const Render::WindowError& error) {
        outcome.status = WindowedPlayStatus::NoWindow;
        outcome.message = error.what();
    } catch (const std::exception& error) {
        outcome.status = WindowedPlayStatus::Failed;
        outcome.message = std::string("the game failed at frame ") + std::to_string(session.FrameNumber()) +
                          ": " + error.what();
    } catch (...) {
        outcome.status = WindowedPlayStatus::Failed;
        outcome.message = "the game failed at frame " + std::to_string(session.FrameNumber());
    }
}
