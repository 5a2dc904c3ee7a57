/*
 * Lays the title, the stage map, the pause panel and the first-play tutorial over the game, with
 * one current screen at a time. The button actions wired at creation change screens through Show,
 * which switches the panels, the game clock and the audio together. Each tick then brings the
 * pause button, the tap hint and the tutorial in line with the controller's state. Unlocked
 * stages, the sound setting and the tutorial's shown mark go through PlayerProgress on the scene's
 * settings store.
 */
#include "game/game_menus.hpp"

#include "engine/audio/audio_system.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/value_rules.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/settings_store.hpp"
#include "game/detail/menus_common.hpp"
#include "game/game_play_controller.hpp"
#include "game/player_progress.hpp"
#include "game/ui_game_play_hud.hpp"
#include "game/ui_stage_map_tile.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

using Engine::Ref;

BW_DESCRIBE(GameMenus, Engine::Component) {
    using M = GameMenus;
    d.Field("controller", &M::controller)
        .Field("hud", &M::hud)
        .Field("titlePanel", &M::titlePanel)
        .Field("playButton", &M::playButton)
        .Field("stagesButton", &M::stagesButton)
        .Field("titleSoundButton", &M::titleSoundButton)
        .Field("mapPanel", &M::mapPanel)
        .Field("mapGrid", &M::mapGrid)
        .Field("mapTileTemplate", &M::mapTileTemplate)
        .Field("mapBackButton", &M::mapBackButton)
        .Field("starLit", &M::starLit)
        .Field("starUnlit", &M::starUnlit)
        .Field("mapSpacing", &M::mapSpacing)
        .Field("worldTitles", &M::worldTitles)
        .Field("stagesPerWorld", &M::stagesPerWorld, Engine::Positive{})
        .Field("worldTitleHeight", &M::worldTitleHeight, Engine::NotNegative{})
        .Field("pauseButton", &M::pauseButton)
        .Field("pausePanel", &M::pausePanel)
        .Field("resumeButton", &M::resumeButton)
        .Field("pauseRestartButton", &M::pauseRestartButton)
        .Field("pauseSoundButton", &M::pauseSoundButton)
        .Field("soundOnText", &M::soundOnText)
        .Field("soundOffText", &M::soundOffText)
        .Field("tutorialHand", &M::tutorialHand)
        .Field("tutorialText", &M::tutorialText)
        .Field("tutorialNote", &M::tutorialNote)
        .Field("tutorialNoteTime", &M::tutorialNoteTime);
}

using detail::SetShown;
using detail::StageCountOf;

GameMenus::~GameMenus() = default;

// Wiring and the per-frame update.

void GameMenus::Wire(const Ref<Engine::Button>& button, void (GameMenus::*action)()) {
    // A button the scene leaves out is skipped, so menus may lack some of them.
    if (!button) {
        return;
    }
    // The handler keeps a Ref and asks it at each click, so a click that comes when the menus are
    // gone does nothing.
    const Ref<GameMenus> self(this);
    button->AddClickHandler([self, action] {
        if (GameMenus* menus = self.Get()) {
            (menus->*action)();
        }
    });
}

void GameMenus::OnCreate() {
    // Wired at creation, so that a click before the first frame (a script's) is heard.
    if (!_wired) {
        // Handlers are added, not replaced: wired twice, a sound button would toggle twice per
        // click and change nothing.
        _wired = true;
        Wire(playButton, &GameMenus::Play);
        Wire(stagesButton, &GameMenus::OpenMap);
        Wire(titleSoundButton, &GameMenus::ToggleSound);
        Wire(mapBackButton, &GameMenus::BackToTitle);
        Wire(pauseButton, &GameMenus::Pause);
        Wire(resumeButton, &GameMenus::Resume);
        Wire(pauseRestartButton, &GameMenus::RestartFromPause);
        Wire(pauseSoundButton, &GameMenus::ToggleSound);
    }
}

void GameMenus::OnStart() {
    ShowSoundSwitches();
    // If the title was already opened before the first frame, its panel must stay up.
    if (_screen == Screen::Play) {
        SetShown(titlePanel, false);
        SetShown(mapPanel, false);
        SetShown(pausePanel, false);
    }
    SetShown(tutorialHand, false);
    SetShown(tutorialText, false);
    SetShown(tutorialNote, false);
}

void GameMenus::OnTick() {
    // Asked on each tick, because nothing calls in here when the result panel or the advert opens.
    SetShown(pauseButton, MayPause());
    // The gameplay task shows the tap hint when an attempt starts; under a menu or the tutorial's
    // own line it stays hidden.
    if (_screen != Screen::Play || _tutorial == TutorialStep::Pointing) {
        SetTapHintHidden(true);
    }
    if (_screen == Screen::Map) {
        LayOutMap();
    }
    UpdateTutorial();
}

void GameMenus::SetTapHintHidden(bool hidden) {
    if (!hud || !hud->tapHintText) {
        return;
    }
    // The hint is due only until the attempt's first tap or result, so lifting the hiding later
    // does not bring it back.
    const bool due = controller && !controller->hasFirstClick &&
                     controller->gameResult == GamePlayController::GameResult::None;
    SetShown(Ref<Engine::SceneObject>(&hud->tapHintText->GetObject()), !hidden && due);
}

void GameMenus::Show(Screen screen) {
    // Set first, since MayPause below reads it.
    _screen = screen;
    SetShown(titlePanel, screen == Screen::Title);
    SetShown(mapPanel, screen == Screen::Map);
    SetShown(pausePanel, screen == Screen::Paused);
    if (Engine::Scene* scene = GetScene()) {
        // A menu freezes the game under it: its clock, physics, fuses and the sounds of play.
        scene->Clock().SetTimeScale(screen == Screen::Play ? 1.0f : 0.0f);
        Engine::AudioSystem::Of(*scene).SetPaused(screen != Screen::Play);
    }
    SetShown(pauseButton, MayPause());
    SetTapHintHidden(screen != Screen::Play || _tutorial == TutorialStep::Pointing);
    if (screen != Screen::Play) {
        SetShown(tutorialHand, false);
        SetShown(tutorialText, false);
        SetShown(tutorialNote, false);
    }
    ShowSoundSwitches();
}

void GameMenus::ShowTitleOnStart() {
    // The tutorial and the pause on focus loss both check this flag and do nothing while it is
    // unset.
    _forPlayer = true;
    Show(Screen::Title);
}

// The title and the stage map.

void GameMenus::Play() {
    // Goes on with the stage the controller already holds; none is started here.
    Show(Screen::Play);
}

void GameMenus::OpenMap() {
    // Built before the panel shows and laid out at once below, rather than at the next tick.
    BuildMap();
    Show(Screen::Map);
    _mapAspect = 0.0f;
    LayOutMap();
}

void GameMenus::BackToTitle() {
    Show(Screen::Title);
}

void GameMenus::PlayFromMap(std::int32_t index) {
    // For a stage that saved progress does not open, the click is ignored and the map stays up.
    if (!controller ||
        !PlayerProgress(Engine::SettingsStore::Of(*GetScene()), StageCountOf(*controller)).MayPlay(index)) {
        return;
    }
    // Picking stage 3 while stage 3 waits without a tap just returns to it; after a tap, a result
    // or with the result panel up, PlayStage(3) is called instead.
    const bool untouched =
        index == controller->currentStageIndex() && !controller->hasFirstClick &&
        controller->gameResult == GamePlayController::GameResult::None &&
        !(controller->resultContainer && controller->resultContainer->GetObject().IsEnabledSelf());
    // The stage entered at start and not yet begun is the one asked for: play on with it.
    if (!untouched) {
        controller->PlayStage(index);
    }
    Show(Screen::Play);
}

// Pause.

bool GameMenus::MayPause() const {
    if (_screen != Screen::Play || !controller) {
        return false;
    }
    // The panel is what counts, not the result: in the moment between the result being set and its
    // panel showing, pausing is still allowed.
    const bool result =
        controller->resultContainer && controller->resultContainer->GetObject().IsEnabledSelf();
    const bool advert = controller->adSim && controller->adSim->GetObject().IsEnabledSelf();
    return !result && !advert;
}

void GameMenus::Pause() {
    // Asked again although the button hides itself, because a loss of focus comes here without the
    // button.
    if (MayPause()) {
        Show(Screen::Paused);
    }
}

void GameMenus::PauseForFocusLoss() {
    if (_forPlayer) {
        Pause();
    }
}

void GameMenus::Resume() {
    Show(Screen::Play);
}

void GameMenus::RestartFromPause() {
    if (controller) {
        // Called while the time scale is still 0; Show starts the clock again afterwards.
        controller->RestartStage();
    }
    Show(Screen::Play);
}

// The tutorial.

void GameMenus::UpdateTutorial() {
    // Moves from Off to Pointing on an untouched first stage, to Note at the first tap or result,
    // and back to Off when the note ends. Under a menu the step stands still.
    if (!_forPlayer || !controller) {
        return;
    }
    if (_screen != Screen::Play) {
        return;
    }
    Engine::Scene& scene = *GetScene();
    const bool resultShown =
        controller->resultContainer && controller->resultContainer->GetObject().IsEnabledSelf();
    PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), StageCountOf(*controller));
    switch (_tutorial) {
    case TutorialStep::Off:
        if (!progress.TutorialShown() && controller->currentStageIndex() == 0 && !controller->hasFirstClick &&
            controller->gameResult == GamePlayController::GameResult::None && !resultShown) {
            _tutorial = TutorialStep::Pointing;
            SetShown(tutorialText, true);
            SetTapHintHidden(true);
        }
        break;
    case TutorialStep::Pointing:
        // Any tap that reaches the game moves on, on the object shown or not.
        if (controller->hasFirstClick || resultShown) {
            // Saved and flushed at the first tap, not at the end of the note, so quitting while
            // the note is up does not bring the tutorial back.
            progress.MarkTutorialShown();
            Engine::SettingsStore::Of(*GetScene()).Flush();
            _tutorial = TutorialStep::Note;
            _noteShownAt = scene.Clock().RealTime();
            SetShown(tutorialHand, false);
            SetShown(tutorialText, false);
            SetShown(tutorialNote, !resultShown);
            // The note's own checks begin with the next tick, so the press that ended this step
            // does not dismiss it at once.
            return;
        }
        break;
    case TutorialStep::Note:
        if (resultShown || scene.GetInput().PointerPressed() ||
            scene.Clock().RealTime() - _noteShownAt >= static_cast<double>(tutorialNoteTime)) {
            EndTutorial();
        }
        return;
    }
    // A tutorial that began in this same tick passes here, so the hand need not wait for the next
    // one.
    if (_tutorial != TutorialStep::Pointing || !tutorialHand || !controller->gamePlayCamera) {
        return;
    }
    // The hand points at the first object that must go, with a gentle bob.
    std::optional<glm::vec3> target;
    // Chosen afresh each tick in list order, so the hand follows a moving object and goes on to
    // the next when one is gone.
    for (const auto& so : controller->targets()) {
        if (so && so->stageObjectPurpose == StageObjectPurposeEnum::Discard &&
            dynamic_cast<const StageObject_TNT*>(so.Get()) == nullptr) {
            target = so->GetTransform().Position();
            break;
        }
    }
    const Engine::Camera& camera = *controller->gamePlayCamera;
    const glm::vec3 pixel = target ? camera.PixelOf(*target) : glm::vec3(0.0f);
    // Without a target the pixel is all zeros; an object behind the camera has no positive depth.
    // Both hide the hand until a later tick finds something to point at.
    if (!target || !(pixel.z > 0.0f)) {
        SetShown(tutorialHand, false);
        return;
    }
    const glm::vec2 screen = camera.ScreenSize();
    // Read back from the offsets, which are written below with the same difference, so the hand
    // keeps its size however often this runs.
    const glm::vec2 size = tutorialHand->offsetMax - tutorialHand->offsetMin;
    // The sine is brought into 0 to 1 and scaled, so `bob` swings between 0 and 1.2 at 1.2 cycles
    // a second, and the hand's lower offset between 0.5 and 1.7.
    const auto bob = static_cast<float>(
        1.2 * (0.5 + 0.5 * std::sin(scene.Clock().RealTime() * 2.0 * std::numbers::pi * 1.2)));
    // Both anchors sit on one point, given as a fraction of the screen: pixel (960, 270) of 1920 x
    // 1080 becomes (0.5, 0.25). The clamp holds the anchor at the edge for an object off the
    // screen.
    tutorialHand->anchorMin = tutorialHand->anchorMax =
        glm::clamp(glm::vec2(pixel.x, pixel.y) / screen, glm::vec2(0.0f), glm::vec2(1.0f));
    // Half the width to the left centres the hand on its anchor.
    tutorialHand->offsetMin = {-0.5f * size.x, 0.5f + bob};
    tutorialHand->offsetMax = tutorialHand->offsetMin + size;
    SetShown(tutorialHand, true);
}

void GameMenus::EndTutorial() {
    _tutorial = TutorialStep::Off;
    SetShown(tutorialHand, false);
    SetShown(tutorialText, false);
    SetShown(tutorialNote, false);
    // Must follow the change of step above: while still Pointing, the next tick would hide the
    // hint again.
    SetTapHintHidden(false);
}

// The sound switch.

void GameMenus::ToggleSound() {
    Engine::AudioSystem& audio = Engine::AudioSystem::Of(*GetScene());
    audio.SetMuted(!audio.Muted());
    // Only the sound setting is written through this object, so it is given a plain stage count of
    // 1.
    PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), 1);
    // Read back after the switch, so the saved value matches what is heard; the setting stores
    // "on", the opposite of muted.
    progress.SetSoundOn(!audio.Muted());
    Engine::SettingsStore::Of(*GetScene()).Flush();
    ShowSoundSwitches();
}

void GameMenus::ShowSoundSwitches() {
    const Engine::AudioSystem* audio = GetScene() ? Engine::AudioSystem::Find(*GetScene()) : nullptr;
    // With no scene or no audio system yet, the switches read as on.
    const bool on = audio == nullptr || !audio->Muted();
    // Both labels are set whichever button was pressed, so the title and the pause panel agree.
    for (const Ref<Engine::Button>* button : {&titleSoundButton, &pauseSoundButton}) {
        if (*button) {
            if (const Ref<Engine::Label> label = (*button)->GetObject().FindBelow<Engine::Label>(true)) {
                label->text = on ? soundOnText : soundOffText;
            }
        }
    }
}
