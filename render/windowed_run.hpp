#pragma once

#include "render/frame_stats.hpp"
#include "render/window.hpp"

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameSession;

namespace Render {

/// A scripted pointer press in a windowed run (`--tap`): held from `frame` for `holdFrames`
/// frames (0: released within that frame) at a pixel, or at the screen position the named object
/// has when that frame starts.
struct ScriptedTap {
    std::int64_t frame = 1;
    /// Pixels, origin top-left; when empty, `objectName` says where.
    std::optional<glm::vec2> position;
    std::string objectName;
    std::int64_t holdFrames = 1;
};

/// A picture of one frame (`--screenshot FRAME:PATH`).
struct ScheduledScreenshot {
    std::int64_t frame = 1;
    std::filesystem::path file;
};

/// How `RunWindowed` runs.
struct WindowedRunOptions {
    /// The window; its size is usually the session's screen size.
    WindowSettings window;
    /// Frames to run; 0 runs until the window is closed.
    std::int64_t frames = 0;
    /// Pointer presses added to the live pointer (mouse and touch).
    std::vector<ScriptedTap> taps;
    /// Frames to write as PNG files, after they are drawn.
    std::vector<ScheduledScreenshot> screenshots;
    /// When > 0, times this many frames (or `frames`, when that is set and smaller) and prints the
    /// median frame time, the median drawing time and the draw calls per frame to standard output.
    std::int64_t benchFrames = 0;
    /// Waits so that each frame lasts at least one frame of the session's rate in real time, as a
    /// person playing needs; off runs as fast as drawing allows (scripted runs, benchmarks).
    bool paced = true;
    /// Plays the game's sound on the platform's audio device (OpenAL) for the run; without a
    /// device (or without this) the game plays silently and its log says so once.
    bool sound = false;
};

/// What a windowed run did.
struct WindowedRunResult {
    std::int64_t frames = 0;
    /// Medians over the timed frames, milliseconds; 0 when nothing was timed.
    double medianFrameMilliseconds = 0.0;
    double medianDrawMilliseconds = 0.0;
    /// Draw calls of the last frame (scene and HUD).
    int drawCalls = 0;
};

/// One windowed game, a frame at a time: what `RunWindowed` does, for a platform that drives the
/// frames itself (the browser calls `Step` from its animation frames). Construction makes the
/// window's OpenGL device current and the window's pointer the scene's input; destruction puts
/// both back. `window`'s context must be current; `window` and `session` must outlive this.
/// Main thread only.
class WindowedGame {
public:
    WindowedGame(GameSession& session, Window& window, const WindowedRunOptions& options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    /// Whether the run is over: its frames ran, or the window asked to close.
    bool Done() const;
    /// Runs one frame as `RunWindowed` describes, swap included. Call only while not `Done()`.
    /// What the game or a screenshot raises passes through.
    void Step();
    /// What ran so far; the medians cover the frames timed so far.
    WindowedRunResult Result() const;
    /// What drawing the last frame's scene took (the HUD not included).
    const FrameStats& SceneStats() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

/// Plays `session` in a window: every frame polls the window (a window that lost the focus, or a
/// browser tab that was hidden, pauses the game when it may be paused: `GameSession::PauseForFocusLoss`),
/// gives the pointer (mouse, touch and
/// scripted taps) to the UI first (`UiFirstPointer`), runs the session's frame, draws the scene
/// and the HUD at the window's size, writes the screenshots due and shows the frame.
///
/// The window's OpenGL device becomes the current graphics device for the run (meshes the session
/// uploaded before are taken over), and the scene's input source is the window's pointer; both are
/// restored when the run ends, also by an exception. Clicks by name are scheduled on the session
/// (`GameSession::ScheduleClick`) as in headless runs; taps go through `options.taps`, because the
/// session's own scripted taps do not reach a scene whose input comes from the window.
///
/// @throws WindowError when no window can be opened (no display); UnknownNameError before the
/// frame of a tap or click whose name names no object of the scene; what the game or a screenshot
/// raises passes through.
WindowedRunResult RunWindowed(GameSession& session, const WindowedRunOptions& options);

} // namespace Render
