/*
 * Builds a playable scene from a set of options and steps it frame by frame with scripted input.
 * The constructor checks the options, gives the scene its systems, loads it, frames the stage and
 * refuses a scene that cannot be played. After that Frame does the work: it turns the input
 * scheduled for the coming frame into clicks and one pointer state, then ticks the scene. Taps by
 * name wait in a map until their frame comes, when ScreenPositionOf finds the spot and _script
 * receives it. The screen size in _options is shared by position lookups and the UI press test, so
 * it must change together with the cameras.
 */
#include "game/game_session.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/ui_pointer.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/analytics.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/random.hpp"
#include "engine/util/settings_store.hpp"
#include "game/game_menus.hpp"
#include "game/game_play_controller.hpp"
#include "stage/camera_target_point.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/stage_setting.hpp"

#include <cmath>
#include <fmt/format.h>

GameSession::GameSession(GameSessionOptions options) : _options(std::move(options)) {
    // Written as a negated comparison so that NaN is refused too. Infinity passes the first test
    // but would make the step 1 / fps zero, hence the second one.
    if (!(_options.fps > 0.0f) || !std::isfinite(_options.fps)) {
        throw GameSessionError("the frame rate must be a positive number");
    }
    if (!(_options.screenSize.x > 0.0f && _options.screenSize.y > 0.0f)) {
        throw GameSessionError("the screen size must be positive");
    }
    // With a shared store, assetsDir is not read here: the store's own folder decides what is
    // loaded.
    _assets = _options.sharedAssets ? _options.sharedAssets
                                    : std::make_shared<Engine::AssetStore>(_options.assetsDir);
    _scene = std::make_unique<Engine::Scene>();
    Engine::Scene& scene = *_scene;
    // The systems go in before LoadScene because components look them up while being created:
    // GameSound::OnCreate, for one, reads the settings store. Seeding first likewise means that a
    // number drawn during the load already belongs to this run's sequence.
    Engine::SettingsStore::Use(scene, _options.settings);
    scene.AddSystem<Engine::Analytics>(_options.analytics);
    scene.AddSystem<Engine::SceneLog>(_options.log);
    Engine::Random::Of(scene).Seed(_options.seed);
    Engine::PhysicsWorld::Of(scene);
    Engine::TweenSystem::For(scene);
    GameEventFeed::Of(scene);
    Engine::AudioSystem::Of(scene).SetDevice(nullptr, "a headless run has no audio device");
    _assets->LoadScene(_options.scenePath, scene);
    // Must follow the load: GameSound::OnCreate sets the mute from the stored switch and would
    // overwrite an earlier call.
    if (_options.mute) {
        Engine::AudioSystem::Of(scene).SetMuted(true);
    }
    for (const auto& camera : scene.FindComponents<Engine::Camera>(true)) {
        camera->SetScreenSize(_options.screenSize);
    }
    // The stage is framed for this screen from the start, so screen positions hold before frame 1.
    for (const auto& framing : scene.FindComponents<CameraTargetPoint>(true)) {
        framing->FrameStage();
    }
    CheckScene();
    if (_options.title) {
        for (const auto& menus : scene.FindComponents<GameMenus>(true)) {
            menus->ShowTitleOnStart();
        }
    }
}

// If the constructor throws, this body does not run. The members then go in reverse order of
// declaration, which also puts _scene before _assets, so keep that order in the class.
GameSession::~GameSession() {
    // The scene's objects may hold references into the assets: the scene goes first.
    _scene.reset();
    _assets.reset();
}

// Throws from within the constructor, so a session that exists has passed these checks. The first
// failure ends it, and later ones are not reported.
void GameSession::CheckScene() const {
    auto controllers = _scene->FindComponents<GamePlayController>(true);
    if (controllers.size() != 1) {
        throw GameSessionError(_options.scenePath +
                               ": the game scene needs exactly one GamePlayController, it has " +
                               std::to_string(controllers.size()));
    }
    // Kept for `Controller()`, which would otherwise search the scene again for the same one.
    _controller = controllers.front();
    const GamePlayController& controller = *controllers.front();
    // Pairs each needed reference with its field name, so that the message can say which one is
    // unset. A new reference the game cannot do without gets its line here.
    const std::pair<bool, const char*> required[] = {
        {static_cast<bool>(controller.stageSetting), "stageSetting"},
        {static_cast<bool>(controller.stageObjectTypeSetting), "stageObjectTypeSetting"},
        {static_cast<bool>(controller.gamePlayCamera), "gamePlayCamera"},
        {static_cast<bool>(controller.stageObjectTNT), "stageObjectTNT"},
        {static_cast<bool>(controller.targetsRoot), "targetsRoot"},
        {static_cast<bool>(controller.particle), "particle"},
    };
    for (const auto& [present, name] : required) {
        if (!present) {
            throw GameSessionError(_options.scenePath + ": the GamePlayController has no " + name);
        }
    }
    if (controller.stageSetting->StageCount() <= 0) {
        throw GameSessionError(_options.scenePath + ": the stage list holds no stage");
    }
    if (!(controller.bombRange > 0.0f)) {
        throw GameSessionError(_options.scenePath + ": the GamePlayController's bombRange must be positive");
    }
}

void GameSession::PauseForFocusLoss() {
    for (const auto& menus : _scene->FindComponents<GameMenus>()) {
        menus->PauseForFocusLoss();
    }
}

// A size that is zero, negative or NaN is ignored and the last good one stays: a window reporting
// 0 x 0 leaves 720 x 1280 in force. An unchanged size returns early as well, which saves framing
// the stage again.
void GameSession::SetScreenSize(glm::vec2 pixels) {
    if (!(pixels.x > 0.0f && pixels.y > 0.0f) || pixels == _options.screenSize) {
        return;
    }
    _options.screenSize = pixels;
    for (const auto& camera : _scene->FindComponents<Engine::Camera>(true)) {
        camera->SetScreenSize(pixels);
    }
    for (const auto& framing : _scene->FindComponents<CameraTargetPoint>(true)) {
        framing->FrameStage();
    }
}

// The kept reference turns empty when its component is destroyed, and only then is the scene
// searched again. This search takes the first controller and does not repeat the check that there
// is exactly one.
GamePlayController& GameSession::Controller() const {
    if (!_controller) {
        auto controller = _scene->FindComponents<GamePlayController>(true);
        if (controller.empty()) {
            throw GameSessionError("the game scene has no GamePlayController any more");
        }
        _controller = controller.front();
    }
    return *_controller;
}

void GameSession::ScheduleTap(std::int64_t frame, glm::vec2 position, std::int64_t holdFrames) {
    _script.Tap(frame, position, holdFrames);
}

// The name is not looked up here, so a misspelt one shows only when its frame comes. Entries match
// their exact frame number: one added for a frame that has already run does nothing. Several for
// one frame are kept in the order they were added.
void GameSession::ScheduleTapAt(std::int64_t frame, std::string objectName, std::int64_t holdFrames) {
    _namedTaps.emplace(frame, PendingTap{std::move(objectName), holdFrames});
}

void GameSession::ScheduleClick(std::int64_t frame, std::string buttonName) {
    _clicks.emplace(frame, std::move(buttonName));
}

// Without a camera the result is all zeros, and its depth of 0 makes ScreenPositionOf answer that
// there is no position.
glm::vec3 GameSession::WorldToScreen(const glm::vec3& world) const {
    const auto& camera = Controller().gamePlayCamera;
    return camera ? camera->PixelOf(world) : glm::vec3(0.0f);
}

std::optional<glm::vec2> GameSession::ScreenPositionOf(std::string_view objectName) const {
    const auto object = _scene->FindObject(objectName);
    if (!object) {
        return std::nullopt;
    }
    if (const auto rect = object->Find<Engine::UiRect>()) {
        return rect->ScreenRectIn(_options.screenSize).Center();
    }
    const glm::vec3 screen = WorldToScreen(object->GetTransform().Position());
    // Only the depth is tested, with NaN refused too. A point in front of the camera but past the
    // screen's edge still gives a position.
    if (!(screen.z > 0.0f)) {
        return std::nullopt;
    }
    return glm::vec2(screen.x, screen.y);
}

bool GameSession::HasObjectNamed(std::string_view name) const {
    return static_cast<bool>(_scene->FindObject(name, true));
}

// Hidden objects count as present here, while ScreenPositionOf and ClickButton can fail on them.
// That separates a wrong name, which throws, from an object that is merely not available now,
// which is logged.
void GameSession::RequireObjectNamed(std::string_view what, std::int64_t frame, std::string_view name) const {
    if (!HasObjectNamed(name)) {
        throw UnknownNameError(
            fmt::format("{0} at frame {1}: no object named {2} in the scene", what, frame, name));
    }
}

void GameSession::ApplyScheduledInput(std::int64_t frame) {
    // Named taps are resolved before _script is sampled below, so a tap for this frame is part of
    // this frame's pointer state.
    for (auto [tap, end] = _namedTaps.equal_range(frame); tap != end; ++tap) {
        if (const auto position = ScreenPositionOf(tap->second.name)) {
            _script.Tap(frame, *position, tap->second.hold);
        } else {
            RequireObjectNamed("Tap", frame, tap->second.name);
            Engine::SceneLog::Of(*_scene).Write(
                Engine::LogLevel::Error,
                fmt::format("Tap at frame {0}: no object named {1} on the screen", frame, tap->second.name));
        }
    }
    for (auto [click, end] = _clicks.equal_range(frame); click != end; ++click) {
        if (!Engine::ClickButton(*_scene, click->second)) {
            RequireObjectNamed("Click", frame, click->second);
            Engine::SceneLog::Of(*_scene).Write(
                Engine::LogLevel::Error,
                fmt::format("Click at frame {0}: no active button named {1}", frame, click->second));
        }
    }
    const Engine::PointerState pointer = _script.Sample(frame);
    // A press is either reported by the script or seen as the change from not held to held. A tap
    // with a hold of 0 relies on the first case, as it need not show as held.
    const bool pressed = pointer.pressed || (pointer.held && !_pointerWasHeld);
    if (pressed) {
        _pressTakenByUi = Engine::UiPressAt(*_scene, pointer.position, _options.screenSize);
    }
    Engine::ScriptedInput* sceneInput = _scene->GetInput().Scripted();
    if (sceneInput != nullptr) {
        // A press taken by the UI is hidden from the game for its whole hold. For a tap on a
        // button at frame 10 held for 3 frames, the game sees no pointer in frames 10 to 12, and
        // the flag is cleared in frame 13.
        sceneInput->Set({pointer.held && !_pressTakenByUi, pointer.position, pressed && !_pressTakenByUi});
    }
    _pointerWasHeld = pointer.held;
    // Cleared only after the state was handed on, so that a press released within its own frame is
    // still kept from the game.
    if (!pointer.held) {
        _pressTakenByUi = false;
    }
}

// Input goes first because the tick reads it, and it is looked up under the number the tick is
// about to give the frame. If a name is unknown, the exception leaves before the tick.
void GameSession::Frame() {
    const std::int64_t next = FrameNumber() + 1;
    ApplyScheduledInput(next);
    _scene->Tick(1.0f / _options.fps);
}

void GameSession::RunFrames(int count, const std::function<void()>& afterEach) {
    // A count of zero or less runs nothing. An exception from a frame ends the loop without
    // calling afterEach for that frame.
    for (int i = 0; i < count; ++i) {
        Frame();
        if (afterEach) {
            afterEach();
        }
    }
}
