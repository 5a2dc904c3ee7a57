#pragma once

#include "engine/core/asset_store.hpp"
#include "engine/core/input.hpp"
#include "engine/core/scene.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {
class AnalyticsSink;
class LogSink;
class SettingsStore;
} // namespace Engine

class GamePlayController;

/// A game scene that refuses to start: no controller, no stage, a value the controller needs unset.
class GameSessionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A scheduled tap or click whose name names no object of the scene at its frame (a misspelt
/// name): the script is wrong, and a run must not go on as if it had tapped.
class UnknownNameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a game session is made from.
struct GameSessionOptions {
    /// The assets folder.
    std::filesystem::path assetsDir;
    /// The scene file inside it.
    std::string scenePath = "scenes/game.json";
    /// The screen in pixels (portrait by default).
    glm::vec2 screenSize{720.0f, 1280.0f};
    /// Frames per second of the fixed frame rate, > 0.
    float fps = 60.0f;
    /// Seed of the game's random numbers.
    std::uint64_t seed = 1;
    /// The settings store the game reads and writes; empty: one in memory only.
    std::shared_ptr<Engine::SettingsStore> settings;
    /// Where analytics reports go; empty: they are dropped.
    std::shared_ptr<Engine::AnalyticsSink> analytics;
    /// The game starts on its title screen, and the first stage's tutorial shows when it is due, as
    /// for a player. Off (scripted runs, tests) the stored stage is in play from the first frame.
    bool title = false;
    /// Starts with the sound switched off for this run (the stored switch is left as it is).
    bool mute = false;
    /// A store of `assetsDir` to load from, shared with other sessions one after another, so that
    /// many short runs (the bot's) read and parse each file once; empty: the session makes its own.
    /// Templates and data assets are only read by a session, so sharing changes no outcome.
    std::shared_ptr<Engine::AssetStore> sharedAssets;
    /// Where the scene's log lines go; empty: the process log.
    std::shared_ptr<Engine::LogSink> log;
};

/// One run of the game without a window: loads the game scene with its physics and tweens, and runs
/// frames at a fixed rate with scripted pointer input and button clicks. The headless program, the
/// tests and the windowed game share it.
///
/// *Frame numbers* are the scene's: frame 1 is the first `Frame()`. Scheduled input for frame F acts in
/// the tick of frame F. A pointer press that lands on a UI widget is taken by the UI (a button under it
/// is clicked) and does not reach the game for as long as it is held, as on a phone.
///
/// *Sound* plays through the scene's `Engine::AudioSystem`, which has no device in a session of its
/// own: a headless run is silent and its log says so once. A windowed run gives it the platform's.
///
/// *Services.* The session gives its scene its own systems before anything is loaded: the settings
/// store, the analytics sink, the log sink and the random generator seeded from `seed` (besides physics,
/// tweens and sound), so the game's code finds them through its scene and sessions share nothing:
/// several may live side by side in one process, each with its own data folder and random sequence.
/// Main thread only.
class GameSession {
public:
    /// Loads the scene. @throws Engine::AssetError for a bad file, GameSessionError for a scene that
    /// cannot be played, and passes on what the controller's start raises (a missing object-type entry).
    explicit GameSession(GameSessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Engine::Scene& GetScene() { return *_scene; }
    Engine::AssetStore& Assets() { return *_assets; }
    GamePlayController& Controller() const;
    const GameSessionOptions& Options() const { return _options; }

    /// The screen is now `pixels` big (both > 0; a window that opened smaller or was resized):
    /// screen positions of objects and UI presses use it from now on.
    void SetScreenSize(glm::vec2 pixels);

    /// Runs one frame of 1 / fps seconds of real time.
    void Frame();
    /// Runs `count` frames; `afterEach` (optional) is called after every one of them.
    void RunFrames(int count, const std::function<void()>& afterEach = {});
    /// Frames run so far.
    std::int64_t FrameNumber() const { return _scene->Clock().FrameCount(); }

    /// The pointer is held at `position` (pixels, origin top-left) from frame `frame` for `holdFrames`;
    /// 0 presses and releases it within frame `frame`.
    void ScheduleTap(std::int64_t frame, glm::vec2 position, std::int64_t holdFrames = 1);
    /// As above, at the screen position the named object has when frame `frame` starts. An object
    /// that is not on the screen then writes an error line and taps nowhere; a name that names no
    /// object at all makes that `Frame()` throw `UnknownNameError` before the frame runs.
    void ScheduleTapAt(std::int64_t frame, std::string objectName, std::int64_t holdFrames = 1);
    /// Clicks the named UI button just before frame `frame`. An object of that name without an
    /// active interactable button writes an error line; a name that names no object at all makes
    /// that `Frame()` throw `UnknownNameError`.
    void ScheduleClick(std::int64_t frame, std::string buttonName);

    /// The window lost the focus (or the browser's tab was hidden): a player's game pauses, when it
    /// can be paused now (`GameMenus::PauseForFocusLoss`).
    void PauseForFocusLoss();

    /// Whether an object of this name is in the scene, shown or not.
    bool HasObjectNamed(std::string_view name) const;
    /// Throws `UnknownNameError` naming `what` ("Tap", "Click"), the frame and the name when no
    /// object of the scene has that name.
    void RequireObjectNamed(std::string_view what, std::int64_t frame, std::string_view name) const;

    /// Where the named object (first active one, depth-first) shows on the screen, or nothing when it
    /// is missing or behind the camera. For a UI node: the centre of its rectangle.
    std::optional<glm::vec2> ScreenPositionOf(std::string_view objectName) const;
    /// Where a world point shows on the screen (x, y in pixels; z the depth in front of the camera).
    glm::vec3 WorldToScreen(const glm::vec3& world) const;

private:
    struct PendingTap {
        std::string name;
        std::int64_t hold = 1;
    };

    void CheckScene() const;
    void ApplyScheduledInput(std::int64_t frame);

    GameSessionOptions _options;
    std::shared_ptr<Engine::AssetStore> _assets;
    std::unique_ptr<Engine::Scene> _scene;
    // The controller last found: a search of the whole scene, made again only once it is gone.
    mutable Engine::Ref<GamePlayController> _controller;
    Engine::ScriptedInput _script;
    std::multimap<std::int64_t, PendingTap> _namedTaps;
    std::multimap<std::int64_t, std::string> _clicks;
    bool _pointerWasHeld = false;
    bool _pressTakenByUi = false;
};
