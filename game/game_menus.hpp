#pragma once
// GameMenus: the game around the stages (title, stage map, pause, the first stage's tutorial).
//
// Sections of game_menus.cpp: wiring and the per-frame update; the title and the way into and out
// of the stage map; pause; the tutorial; the sound switch. The stage map's tiles and their layout
// are in game_menus_map.cpp.

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class Button;
class Label;
class SceneObject;
class Sprite;
class UiRect;
} // namespace Engine

class GamePlayController;
class UI_GamePlayHud;
class UI_StageMapTile;

/// The screens around the level flow, which they leave exactly as it is:
///
/// - *Title*, over the stage in play when the game starts for a player (`ShowTitleOnStart`): the
///   game's name, Play (the stored stage, as entered at start), Stages (the map) and the sound
///   switch. The game stands still under it.
/// - *Stage map*: every stage of the stage list with its number, name and best stars; those up to
///   the furthest reached can be played (`GamePlayController::PlayStage`; the stage already in
///   play and not yet begun is simply played on). Back returns to the title.
/// - *Pause*: the HUD's pause button (shown while an attempt is in play, without a result panel or
///   an advert) freezes the game (time scale 0; its panel takes every tap) with Resume, Restart
///   (the same stage from its start) and the sound switch. A window that loses the focus pauses
///   too (`PauseForFocusLoss`).
/// - *Tutorial*, on the first stage the first time a player plays it (stored once its first step
///   is over): a hand points at one object that must go with "Tap to place a charge"; after the
///   first tap, a note says what the two icon rows mean. A tap anywhere moves on; the note also
///   goes after `tutorialNoteTime` seconds or when the result panel shows. Taps pass through it.
///
/// Scripted and headless runs start without the title and the tutorial unless asked, so their taps
/// keep their frames; the pause button is there and can be clicked by name. Main thread only.
class GameMenus : public Engine::Component {
public:
    /// The level flow it sits around, and the HUD's teaching widgets (for the tap hint). Editor.
    Engine::Ref<GamePlayController> controller;
    Engine::Ref<UI_GamePlayHud> hud;

    /// The title. Editor.
    Engine::Ref<Engine::SceneObject> titlePanel;
    Engine::Ref<Engine::Button> playButton;
    Engine::Ref<Engine::Button> stagesButton;
    Engine::Ref<Engine::Button> titleSoundButton;

    /// The stage map: its panel, the rectangle its tiles fill, the tile that is copied per stage,
    /// its way back, and the pictures of lit and unlit stars. Editor.
    Engine::Ref<Engine::SceneObject> mapPanel;
    Engine::Ref<Engine::UiRect> mapGrid;
    Engine::Ref<UI_StageMapTile> mapTileTemplate;
    Engine::Ref<Engine::Button> mapBackButton;
    Engine::Ref<Engine::Sprite> starLit;
    Engine::Ref<Engine::Sprite> starUnlit;
    /// Space between tiles, layout units.
    float mapSpacing = 1.5f;
    /// The stage list's worlds on the map: a title per world (its name, authored under the grid),
    /// how many stages each world has, and the layout units of a title's row. Each world's title
    /// stands above its stages' tiles; a world without a title keeps an empty row. Editor.
    std::vector<Engine::Ref<Engine::Label>> worldTitles;
    std::int32_t stagesPerWorld = 10;
    float worldTitleHeight = 3.5f;

    /// Pause. Editor.
    Engine::Ref<Engine::Button> pauseButton;
    Engine::Ref<Engine::SceneObject> pausePanel;
    Engine::Ref<Engine::Button> resumeButton;
    Engine::Ref<Engine::Button> pauseRestartButton;
    Engine::Ref<Engine::Button> pauseSoundButton;

    /// What a sound switch says when the sound is on, and off.
    std::string soundOnText = "Sound: on";
    std::string soundOffText = "Sound: off";

    /// The tutorial: the hand (its fingertip is the top middle of its rectangle), the line shown
    /// with it, the note of its second step, and how long the note stays (real seconds). Editor.
    Engine::Ref<Engine::UiRect> tutorialHand;
    Engine::Ref<Engine::SceneObject> tutorialText;
    Engine::Ref<Engine::SceneObject> tutorialNote;
    float tutorialNoteTime = 6.0f;

    enum class Screen { Play, Title, Map, Paused };
    enum class TutorialStep { Off, Pointing, Note };

    GameMenus() = default;
    ~GameMenus() override;

    /// The game starts for a player: the title shows over the stage from the first frame on, and the
    /// first stage's tutorial is shown when it is due. Call before the first frame.
    void ShowTitleOnStart();
    /// The window lost the focus: pauses when a player could pause now.
    void PauseForFocusLoss();

    Screen Showing() const { return _screen; }
    TutorialStep Tutorial() const { return _tutorial; }

    /// The sound switch: flips it, shows it on every switch and stores it.
    void ToggleSound();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnTick() override;

private:
    void Wire(const Engine::Ref<Engine::Button>& button, void (GameMenus::*action)());
    void Show(Screen screen);
    void Play();
    void OpenMap();
    void BackToTitle();
    void PlayFromMap(std::int32_t index);
    void Pause();
    void Resume();
    void RestartFromPause();
    bool MayPause() const;
    void BuildMap();
    void LayOutMap();
    void ShowSoundSwitches();
    void UpdateTutorial();
    void EndTutorial();
    void SetTapHintHidden(bool hidden);

    bool _forPlayer = false;
    bool _wired = false;
    Screen _screen = Screen::Play;
    TutorialStep _tutorial = TutorialStep::Off;
    double _noteShownAt = 0.0;
    std::vector<Engine::Ref<UI_StageMapTile>> _tiles;
    float _mapAspect = 0.0f;
};
