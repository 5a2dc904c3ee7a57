/*
 * Carries a stage through its life: entering copies it under the stage root and fills the
 * registry, starting puts a fresh gameplay task on the executor, and clearing takes both the copy
 * and the registry entries away. Game start, the restart button, the stage map and the pause
 * panel's restart all combine these steps in the order clear, enter, start, with clear left out at
 * game start. Continuing after an advert only starts, so it keeps the stage as it stands. The
 * index of the current stage drives the number shown, the reports and, after a win, the stored
 * level.
 */
#include "game/game_play_controller.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/ui/button.hpp"
#include "engine/util/random.hpp"
#include "engine/util/settings_store.hpp"
#include "game/ad_simulator.hpp"
#include "game/hud_presenter.hpp"
#include "game/level_reports.hpp"
#include "game/player_progress.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/stage_controller.hpp"

#include <glm/gtc/quaternion.hpp>

using Engine::Ref;
using Velqor::Tarn::Coroutine;

namespace {

// Settings key of the zero-based stage index to resume at. Renaming it would make existing players
// start from the first stage.
constexpr const char* levelKey = "level";

// Maps any value into 0..count-1, where % alone keeps the sign: -1 with count 10 leaves -1 and
// becomes 9. The count must be above 0.
int PositiveModulo(int value, int count) {
    const int remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

} // namespace

// Creation and the per-frame resume.

GamePlayController::GamePlayController() : _hud(std::make_unique<HudPresenter>(*this)) {}
GamePlayController::~GamePlayController() = default;

GamePlayController* GamePlayController::Instance() {
    return dynamic_cast<GamePlayController*>(IGamePlayController::Instance());
}

std::string GamePlayController::displayCurrentStageId() const {
    return fmt::format("{0}", _currentStageIndex + 1);
}

void GamePlayController::OnCreate() {
    // Done before the first stage is copied, because stage content finds the controller through
    // this slot.
    IGamePlayController::SetInstance(*this);
    Engine::Scene& scene = *GetScene();

    for (int i = 0; i < explosionPoolSize && particle; ++i) {
        explosionList.push_back(scene.Instantiate(*particle));
    }

    // Also protects the modulo below from a count of 0. Returning here leaves the buttons without
    // handlers and no attempt running.
    if (!stageSetting || stageSetting->StageCount() <= 0) {
        Engine::SceneLog::Error(*this, "GamePlayController: the stage list is missing or holds no stage");
        return;
    }
    const int stored = Engine::SettingsStore::Of(*GetScene()).ReadInt(levelKey, 0);
    // A damaged or tampered file may hold a negative index: take the remainder into range.
    _currentStageIndex = PositiveModulo(stored, stageSetting->StageCount());
    UpdateStageText();
    EnterGamePlay(stageSetting->GetStageItem(_currentStageIndex));
    LevelStartedEvent(displayCurrentStageId());
    StartGamePlay();

    const Ref<GamePlayController> self(this);
    if (restartButton) {
        // The restart is three handlers that rely on running in the order they are added: clear,
        // choose and enter, start. The second reads gameResult to choose the stage, so nothing
        // before it may reset the result.
        restartButton->AddClickHandler([self] {
            if (self) {
                self->ClearGamePlay();
            }
        });
        restartButton->AddClickHandler([self] {
            if (self) {
                self->EnterGamePlay(self->StageSettingItemMoveNext());
            }
        });
        restartButton->AddClickHandler([self] {
            if (self) {
                self->StartGamePlay();
            }
        });
    }
    if (timeResetAdButton) {
        timeResetAdButton->AddClickHandler([self] {
            if (self) {
                self->ContinueByAdvert();
            }
        });
    }
}

void GamePlayController::OnTick() {
    if (!_mainExecutor.Finished()) {
        _mainExecutor.Resume(GetScene()->Clock().DeltaTime());
    }
}

void GamePlayController::OnDestroy() {
    IGamePlayController::ClearInstance(*this);
}

// Registry.

void GamePlayController::AddTarget(const Ref<StageObject>& so) {
    _registry.Add(so);
}

bool GamePlayController::RemoveTarget(const Ref<StageObject>& so) {
    const bool wasRegistered = _registry.Remove(so);
    // Judged after the removal, so the rules see the registry without this object. This happens
    // even when it was not registered.
    CheckResult(so);
    _hud->ShowKindsLeft(_registry);
    return wasRegistered;
}

void GamePlayController::ClearTargets() {
    _registry.Clear();
}

// Entering, starting and taking down a stage.

void GamePlayController::EnterGamePlay(
    const std::shared_ptr<StageSetting::StageSettingItem>& stageSettingItem) {
    if (!stageSettingItem || !stageSettingItem->stageController || !targetsRoot) {
        Engine::SceneLog::Error(
            *this, "GamePlayController: the stage entry has no stage template, or the stage root is missing");
        return;
    }
    currentStage = stageSettingItem->stageController->InstantiateStage(*targetsRoot);

    // The upper bound is exclusive: 0, 1 or 2 quarter turns, so 0, 90 or 180 degrees.
    const int quarterTurns = Engine::Random::Of(*this).Range(0, 3);
    Engine::Transform& stageTransform = currentStage->GetTransform();
    // Multiplied on the left, the turn comes after the stage's authored rotation and goes about
    // the parent's vertical axis.
    stageTransform.SetLocalRotation(
        glm::angleAxis(glm::radians(90.0f * static_cast<float>(quarterTurns)), glm::vec3(0.0f, 1.0f, 0.0f)) *
        stageTransform.LocalRotation());

    for (const auto& so : targetsRoot->FindAllBelow<StageObject>()) {
        AddTarget(so);
    }
    // Counted once while the registry is full. It is the fixed total that group progress is
    // measured against as objects go.
    groupCount = static_cast<std::int32_t>(_registry.CountDiscardSplitGroups());

    _hud->ResetProgress();
    // The allowance and the count of placed charges are reset here and not in StartGamePlay, so an
    // attempt continued by advert does not get its spent charges back.
    placeTNTTimeLimit = stageSettingItem->tntLimit;
    placeTNTTimes = 0;
    // A continued attempt keeps counting from the stage's last explosion; a new stage has none yet.
    _timeSinceExplosion.reset();
    // The counter shows the stage's allowance from entry on, not only after the first charge.
    _hud->ShowChargesLeft(placeTNTTimeLimit);
    currentStage->OnStageEnter();
    _hud->HideResult();
    FillIconLists();
    _hud->ShowStageEntry(currentStage->DisplayName(), groupCount);
}

void GamePlayController::FillIconLists() {
    _hud->ShowIconLists(_registry.TypesWithPurpose(StageObjectPurposeEnum::Stay),
                        _registry.TypesWithPurpose(StageObjectPurposeEnum::Discard));
}

void GamePlayController::StartGamePlay() {
    _hud->HideResult();
    gamePlayTime = 0.0f;
    // One full cooldown in the past, so the first tap need not wait: with 0.2, 0 - (-0.2) is
    // already 0.2.
    lastExplosionTime = -explosionCD;
    // The previous task must leave the executor first, or two tasks would run the same attempt
    // side by side.
    if (gamePlayCoroutine) {
        _mainExecutor.Remove(gamePlayCoroutine.get());
    }
    gamePlayCoroutine = std::make_shared<Coroutine>(GamePlayTask());
    _mainExecutor.Add(gamePlayCoroutine);
    SetSimulation(true);
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::AttemptStarted));
}

void GamePlayController::ClearGamePlay() {
    if (currentStage) {
        // The copy is destroyed only at the end of the frame, while the next stage is often
        // entered in this one. Disabling it keeps its objects from being registered again with the
        // new stage's.
        currentStage->GetObject().SetEnabled(false);
        currentStage->OnStageExit();
        GetScene()->Destroy(currentStage->GetObject());
    }
    // Empties the registry in one go and not through RemoveTarget, which would judge the outcome
    // for every object taken away.
    ClearTargets();
}

// Level settlement and continue.

std::shared_ptr<StageSetting::StageSettingItem> GamePlayController::StageSettingItemMoveNext() {
    // A loss keeps the index and so replays the stage; a win moves on, from the last stage back to
    // the first. Without a result the same stage comes back and nothing is reported.
    switch (gameResult) {
    case GameResult::Lose:
    case GameResult::TimesUp:
        LevelFailedEvent(displayCurrentStageId());
        LevelRestartEvent(displayCurrentStageId());
        break;
    case GameResult::Win: {
        LevelCompleteEvent(displayCurrentStageId());
        // Kept from before the step forward, to compare with the stored level. With level index 5,
        // a win on a replayed 2 leads on to 3 and leaves 5 stored, while a win on 5 stores 6.
        const int won = _currentStageIndex;
        _currentStageIndex = PositiveModulo(_currentStageIndex + 1, stageSetting->StageCount());
        UpdateStageText();
        Engine::SettingsStore& store = Engine::SettingsStore::Of(*GetScene());
        PlayerProgress progress(store, stageSetting->StageCount());
        // A stage replayed from the map moves play on, but the stored level stays the furthest
        // the player's own path has come to.
        if (won == progress.Level()) {
            store.WriteInt(levelKey, _currentStageIndex);
        }
        progress.Reached(_currentStageIndex);
        store.Flush();
        LevelStartedEvent(displayCurrentStageId());
        break;
    }
    case GameResult::None:
        break;
    }
    return stageSetting->GetStageItem(_currentStageIndex);
}

void GamePlayController::PlayStage(std::int32_t index) {
    // Checked before anything is taken down, so a bad index leaves the stage in play untouched.
    if (!stageSetting || index < 0 || index >= stageSetting->StageCount()) {
        Engine::SceneLog::Error(*this, "GamePlayController: there is no stage {0} to play", index + 1);
        return;
    }
    ClearGamePlay();
    _currentStageIndex = index;
    UpdateStageText();
    EnterGamePlay(stageSetting->GetStageItem(_currentStageIndex));
    LevelStartedEvent(displayCurrentStageId());
    StartGamePlay();
}

// Goes through EnterGamePlay again, so all charges are back and the stage may come up at a
// different quarter turn.
void GamePlayController::RestartStage() {
    if (!stageSetting || stageSetting->StageCount() <= 0) {
        return;
    }
    ClearGamePlay();
    EnterGamePlay(stageSetting->GetStageItem(_currentStageIndex));
    StartGamePlay();
}

void GamePlayController::UpdateStageText() {
    _hud->ShowStageNumber(displayCurrentStageId());
}

// The attempt restarts only in the reward callback: the clock begins anew, while the stage, its
// remaining objects and the charges already placed stay. The start of the offer is reported even
// if there is no panel to open.
void GamePlayController::ContinueByAdvert() {
    LevelContinueRewardVideoStartEvent(displayCurrentStageId());
    if (!adSim) {
        Engine::SceneLog::Error(*this, "GamePlayController: the advert panel is missing");
        return;
    }
    const Ref<GamePlayController> self(this);
    adSim->Open([self] {
        if (self) {
            self->LevelContinueRewardVideoRewardReceivedEvent(self->displayCurrentStageId());
            self->StartGamePlay();
        }
    });
}

// Levels are reported by the number the player sees, so index 4 goes out as "5". Callers build
// that text from the current index, so a finished level must be reported before the index moves
// on.
void GamePlayController::LevelStartedEvent(const std::string& level) {
    LevelReports::Started(*this, level);
}
void GamePlayController::LevelCompleteEvent(const std::string& level) {
    LevelReports::Complete(*this, level);
}
void GamePlayController::LevelFailedEvent(const std::string& level) {
    LevelReports::Failed(*this, level);
}
void GamePlayController::LevelRestartEvent(const std::string& level) {
    LevelReports::Restart(*this, level);
}
void GamePlayController::LevelContinueRewardVideoStartEvent(const std::string& level) {
    LevelReports::ContinueStarted(*this, level);
}
void GamePlayController::LevelContinueRewardVideoRewardReceivedEvent(const std::string& level) {
    LevelReports::ContinueRewardReceived(*this, level);
}
