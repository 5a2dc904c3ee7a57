#pragma once

#include "render/windowed_run.hpp"

#include <cstdint>
#include <string>

class GameSession;

namespace Render {

/// How a windowed play ended, for the program to turn into its exit status.
enum class WindowedPlayStatus {
    /// The frames ran, or the player closed the window.
    Ran,
    /// A scripted tap or click named no object of the scene (a bad command line).
    UnknownName,
    /// No window or OpenGL context could be made (no display).
    NoWindow,
    /// The game or a screenshot failed while running.
    Failed,
};

/// What `BlastwaterPlayWindowed` reports.
struct WindowedPlayOutcome {
    WindowedPlayStatus status = WindowedPlayStatus::Ran;
    /// Frames run (`Ran`).
    std::int64_t frames = 0;
    /// What went wrong, for the player; empty after `Ran`.
    std::string message;
};

} // namespace Render

/// The windowed game as the program calls it: `Render::RunWindowed` with every error turned into
/// an outcome, so that nothing is thrown across the edge of the window module.
///
/// Desktop builds compile the window code (SDL2, OpenGL, Dear ImGui) into a module that the
/// program loads only when it opens a window, so that a headless run maps none of those libraries;
/// it looks this function up by its unmangled name, `windowedPlaySymbol`. Static builds (the
/// browser) link it into the program and call it directly. Main thread only.
extern "C" void BlastwaterPlayWindowed(GameSession& session, const Render::WindowedRunOptions& options,
                                       Render::WindowedPlayOutcome& outcome) noexcept;

namespace Render {

/// The type of `BlastwaterPlayWindowed`, as looked up in the module.
using WindowedPlayFunction = void (*)(GameSession&, const WindowedRunOptions&, WindowedPlayOutcome&) noexcept;

/// The name the module exports `BlastwaterPlayWindowed` under.
inline constexpr const char* windowedPlaySymbol = "BlastwaterPlayWindowed";

} // namespace Render
