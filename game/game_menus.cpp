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
#include "game/game_play_controller.hpp"
#include "game/player_progress.hpp"
#include "game/ui_game_play_hud.hpp"
#include "game/ui_stage_map_tile.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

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

namespace {

void SetShown(const Ref<Engine::SceneObject>& node, bool shown) {
    if (node && node->IsEnabledSelf() != shown) {
        node->SetEnabled(shown);
    }
}

template <class T>
void SetShown(const Ref<T>& component, bool shown) {
    if (component) {
        SetShown(Ref<Engine::SceneObject>(&component->GetObject()), shown);
    }
}

// A stage's name in lines of at most `width` characters, broken between words.
std::string BreakLines(const std::string& text, std::size_t width) {
    std::istringstream words(text);
    std::string word;
    std::string out;
    std::size_t line = 0;
    while (words >> word) {
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

std::int32_t StageCountOf(const GamePlayController& controller) {
    return controller.stageSetting ? controller.stageSetting->StageCount() : 0;
}

} // namespace

GameMenus::~GameMenus() = default;

// Wiring and the per-frame update.

void GameMenus::Wire(const Ref<Engine::Button>& button, void (GameMenus::*action)()) {
    if (!button) {
        return;
    }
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
    const bool due = controller && !controller->hasFirstClick &&
                     controller->gameResult == GamePlayController::GameResult::None;
    SetShown(Ref<Engine::SceneObject>(&hud->tapHintText->GetObject()), !hidden && due);
}

void GameMenus::Show(Screen screen) {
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
    _forPlayer = true;
    Show(Screen::Title);
}

// The title and the stage map.

void GameMenus::Play() {
    Show(Screen::Play);
}

void GameMenus::OpenMap() {
    BuildMap();
    Show(Screen::Map);
    _mapAspect = 0.0f;
    LayOutMap();
}

void GameMenus::BackToTitle() {
    Show(Screen::Title);
}

void GameMenus::PlayFromMap(std::int32_t index) {
    if (!controller ||
        !PlayerProgress(Engine::SettingsStore::Of(*GetScene()), StageCountOf(*controller)).MayPlay(index)) {
        return;
    }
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

void GameMenus::BuildMap() {
    if (!controller || !mapTileTemplate || !mapGrid) {
        Engine::SceneLog::Error(*this, "GameMenus: the stage map has no controller, tile or grid");
        return;
    }
    const std::int32_t count = StageCountOf(*controller);
    Engine::Scene& scene = *GetScene();
    while (static_cast<std::int32_t>(_tiles.size()) > count) {
        scene.Destroy(_tiles.back());
        _tiles.pop_back();
    }
    while (static_cast<std::int32_t>(_tiles.size()) < count) {
        const Ref<UI_StageMapTile> tile = scene.Instantiate(*mapTileTemplate, &mapGrid->GetObject());
        if (!tile) {
            return;
        }
        tile->GetObject().SetName("StageTile" + std::to_string(_tiles.size() + 1));
        tile->GetObject().SetEnabled(true);
        const std::int32_t index = static_cast<std::int32_t>(_tiles.size());
        if (tile->button) {
            const Ref<GameMenus> self(this);
            tile->button->AddClickHandler([self, index] {
                if (GameMenus* menus = self.Get()) {
                    menus->PlayFromMap(index);
                }
            });
        }
        _tiles.push_back(tile);
    }
    const PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), count);
    for (std::int32_t i = 0; i < count; ++i) {
        UI_StageMapTile& tile = *_tiles[static_cast<std::size_t>(i)];
        const bool playable = progress.MayPlay(i);
        if (tile.button) {
            tile.button->interactable = playable;
        }
        if (tile.numberText) {
            tile.numberText->text = std::to_string(i + 1);
            tile.numberText->color.a = playable ? 1.0f : 0.45f;
        }
        if (tile.nameText) {
            tile.nameText->color.a = playable ? 1.0f : 0.45f;
        }
        const std::int32_t stars = progress.Stars(i);
        const Ref<Engine::Image>* marks[] = {&tile.star1, &tile.star2, &tile.star3};
        for (std::int32_t s = 0; s < 3; ++s) {
            if (const Ref<Engine::Image>& mark = *marks[s]) {
                mark->sprite = s < stars ? starLit : starUnlit;
                mark->color.a = playable ? 1.0f : 0.45f;
            }
        }
    }
}

void GameMenus::LayOutMap() {
    if (!controller || !controller->gamePlayCamera || !mapGrid || _tiles.empty()) {
        return;
    }
    const glm::vec2 screen = controller->gamePlayCamera->ScreenSize();
    const float unit = Engine::UiCanvas::UnitAt(mapGrid->GetObject(), screen);
    const Engine::ScreenRect grid = mapGrid->LayoutRect(screen);
    const glm::vec2 size = glm::vec2(grid.Width(), grid.Height()) / std::max(unit, 1e-6f);
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        return;
    }
    const float aspect = size.x / size.y;
    if (std::abs(aspect - _mapAspect) < 1e-4f) {
        return;
    }
    _mapAspect = aspect;
    // The tiles in sections of a world each, under the world's title.
    const auto count = static_cast<std::int32_t>(_tiles.size());
    const std::int32_t perWorld = std::max(stagesPerWorld, 1);
    const std::int32_t worlds = (count + perWorld - 1) / perWorld;
    const auto inWorld = [&](std::int32_t world) {
        return std::min(perWorld, count - world * perWorld);
    };
    const float titleHeight = std::clamp(std::isfinite(worldTitleHeight) ? worldTitleHeight : 0.0f, 0.0f,
                                         0.5f * size.y / static_cast<float>(std::max(worlds, 1)));
    const float tilesHeight = size.y - titleHeight * static_cast<float>(worlds);
    // As many columns as make the tiles largest: the smaller side of a tile counts.
    std::int32_t columns = 1;
    float best = 0.0f;
    for (std::int32_t c = 1; c <= std::min(count, perWorld); ++c) {
        std::int32_t rows = 0;
        for (std::int32_t w = 0; w < worlds; ++w) {
            rows += (inWorld(w) + c - 1) / c;
        }
        const float side = std::min(size.x / static_cast<float>(c), tilesHeight / static_cast<float>(rows));
        if (side > best + 1e-4f) {
            best = side;
            columns = c;
        }
    }
    std::int32_t rows = 0;
    for (std::int32_t w = 0; w < worlds; ++w) {
        rows += (inWorld(w) + columns - 1) / columns;
    }
    const float width = size.x / static_cast<float>(columns);
    const float height = tilesHeight / static_cast<float>(std::max(rows, 1));
    const float spacing = std::clamp(std::isfinite(mapSpacing) ? mapSpacing : 0.0f, 0.0f, 0.2f * best);
    // Each world's title, and the top of each world's first row of tiles.
    std::vector<float> worldTop(static_cast<std::size_t>(worlds), 0.0f);
    float top = 0.0f;
    for (std::int32_t w = 0; w < worlds; ++w) {
        if (w < static_cast<std::int32_t>(worldTitles.size())) {
            if (const Ref<Engine::Label>& title = worldTitles[static_cast<std::size_t>(w)]) {
                if (const Ref<Engine::UiRect> rect = title->GetObject().Find<Engine::UiRect>()) {
                    rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
                    rect->offsetMin = {spacing * 0.5f, top};
                    rect->offsetMax = {size.x - spacing * 0.5f, top + titleHeight};
                }
            }
        }
        top += titleHeight;
        worldTop[static_cast<std::size_t>(w)] = top;
        top += height * static_cast<float>((inWorld(w) + columns - 1) / columns);
    }
    for (std::size_t w = 0; w < worldTitles.size(); ++w) {
        SetShown(worldTitles[w], static_cast<std::int32_t>(w) < worlds);
    }
    const std::int32_t stageCount = StageCountOf(*controller);
    for (std::int32_t i = 0; i < count; ++i) {
        UI_StageMapTile& tile = *_tiles[static_cast<std::size_t>(i)];
        const Ref<Engine::UiRect> rect = tile.GetObject().Find<Engine::UiRect>();
        if (!rect) {
            continue;
        }
        const std::int32_t place = i % perWorld;
        const float x = width * static_cast<float>(place % columns);
        const float y =
            worldTop[static_cast<std::size_t>(i / perWorld)] + height * static_cast<float>(place / columns);
        rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
        rect->offsetMin = {x + spacing * 0.5f, y + spacing * 0.5f};
        rect->offsetMax = {x + width - spacing * 0.5f, y + height - spacing * 0.5f};
        // Text follows the tile's size: a base font is four layout units tall.
        const float side = std::min(width, height) - spacing;
        if (tile.numberText) {
            tile.numberText->fontScale = std::clamp(side * 0.075f, 0.6f, 2.6f);
        }
        if (tile.nameText) {
            const float scale = std::clamp(side * 0.024f, 0.38f, 0.8f);
            tile.nameText->fontScale = scale;
            const auto perLine =
                static_cast<std::size_t>(std::max((width - spacing) / (4.0f * scale * 0.62f), 4.0f));
            std::string name;
            if (i < stageCount) {
                if (const auto item = controller->stageSetting->GetStageItem(i);
                    item && item->stageController) {
                    name = item->stageController->DisplayName();
                }
            }
            tile.nameText->text = BreakLines(name, perLine);
        }
    }
}

// Pause.

bool GameMenus::MayPause() const {
    if (_screen != Screen::Play || !controller) {
        return false;
    }
    const bool result =
        controller->resultContainer && controller->resultContainer->GetObject().IsEnabledSelf();
    const bool advert = controller->adSim && controller->adSim->GetObject().IsEnabledSelf();
    return !result && !advert;
}

void GameMenus::Pause() {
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
        controller->RestartStage();
    }
    Show(Screen::Play);
}

// The tutorial.

void GameMenus::UpdateTutorial() {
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
            progress.MarkTutorialShown();
            Engine::SettingsStore::Of(*GetScene()).Flush();
            _tutorial = TutorialStep::Note;
            _noteShownAt = scene.Clock().RealTime();
            SetShown(tutorialHand, false);
            SetShown(tutorialText, false);
            SetShown(tutorialNote, !resultShown);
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
    if (_tutorial != TutorialStep::Pointing || !tutorialHand || !controller->gamePlayCamera) {
        return;
    }
    // The hand points at the first object that must go, with a gentle bob.
    std::optional<glm::vec3> target;
    for (const auto& so : controller->targets()) {
        if (so && so->stageObjectPurpose == StageObjectPurposeEnum::Discard &&
            dynamic_cast<const StageObject_TNT*>(so.Get()) == nullptr) {
            target = so->GetTransform().Position();
            break;
        }
    }
    const Engine::Camera& camera = *controller->gamePlayCamera;
    const glm::vec3 pixel = target ? camera.PixelOf(*target) : glm::vec3(0.0f);
    if (!target || !(pixel.z > 0.0f)) {
        SetShown(tutorialHand, false);
        return;
    }
    const glm::vec2 screen = camera.ScreenSize();
    const glm::vec2 size = tutorialHand->offsetMax - tutorialHand->offsetMin;
    const auto bob = static_cast<float>(
        1.2 * (0.5 + 0.5 * std::sin(scene.Clock().RealTime() * 2.0 * std::numbers::pi * 1.2)));
    tutorialHand->anchorMin = tutorialHand->anchorMax =
        glm::clamp(glm::vec2(pixel.x, pixel.y) / screen, glm::vec2(0.0f), glm::vec2(1.0f));
    tutorialHand->offsetMin = {-0.5f * size.x, 0.5f + bob};
    tutorialHand->offsetMax = tutorialHand->offsetMin + size;
    SetShown(tutorialHand, true);
}

void GameMenus::EndTutorial() {
    _tutorial = TutorialStep::Off;
    SetShown(tutorialHand, false);
    SetShown(tutorialText, false);
    SetShown(tutorialNote, false);
    SetTapHintHidden(false);
}

// The sound switch.

void GameMenus::ToggleSound() {
    Engine::AudioSystem& audio = Engine::AudioSystem::Of(*GetScene());
    audio.SetMuted(!audio.Muted());
    PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), 1);
    progress.SetSoundOn(!audio.Muted());
    Engine::SettingsStore::Of(*GetScene()).Flush();
    ShowSoundSwitches();
}

void GameMenus::ShowSoundSwitches() {
    const Engine::AudioSystem* audio = GetScene() ? Engine::AudioSystem::Find(*GetScene()) : nullptr;
    const bool on = audio == nullptr || !audio->Muted();
    for (const Ref<Engine::Button>* button : {&titleSoundButton, &pauseSoundButton}) {
        if (*button) {
            if (const Ref<Engine::Label> label = (*button)->GetObject().FindBelow<Engine::Label>(true)) {
                label->text = on ? soundOnText : soundOffText;
            }
        }
    }
}
