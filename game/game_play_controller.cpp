#include "game/game_play_controller.hpp"

#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/button.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/random.hpp"
#include "engine/util/settings_store.hpp"
#include "game/ad_simulator.hpp"
#include "game/hud_presenter.hpp"
#include "game/level_reports.hpp"
#include "game/outcome_rules.hpp"
#include "game/player_progress.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "stage/game_event_feed.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

using Engine::Ref;
using Velqor::Tarn::Block;
using Velqor::Tarn::Coroutine;

namespace {

constexpr const char* levelKey = "level";
constexpr float resultPause = 0.5f;
constexpr float resultLockTime = 0.3f;
constexpr float counterLightLift = 0.01f;
constexpr float particleLift = 0.6f;
constexpr float minimumUpward = 2.0f;

int PositiveModulo(int value, int count) {
    const int remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

// What a tap met, as a whole: the object of the body the collider belongs to, else the collider's own.
Ref<Engine::SceneObject> TappedObject(const Engine::RaycastHit& hit) {
    return hit.body ? Ref<Engine::SceneObject>(&hit.body->GetObject()) : hit.object;
}

// Why an attempt was lost, in the words of the game's event feed.
GameEvent::LossReason LossReasonOf(GamePlayController::ResultReason reason) {
    using Reason = GamePlayController::ResultReason;
    switch (reason) {
    case Reason::StayObjectLost:
        return GameEvent::LossReason::StayObjectLost;
    case Reason::ChargesSpent:
        return GameEvent::LossReason::OutOfCharges;
    case Reason::TimeRanOut:
        return GameEvent::LossReason::TimesUp;
    default:
        return GameEvent::LossReason::None;
    }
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
    IGamePlayController::SetInstance(*this);
    Engine::Scene& scene = *GetScene();

    for (int i = 0; i < explosionPoolSize && particle; ++i) {
        explosionList.push_back(scene.Instantiate(*particle));
    }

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

    const int quarterTurns = Engine::Random::Of(*this).Range(0, 3);
    Engine::Transform& stageTransform = currentStage->GetTransform();
    stageTransform.SetLocalRotation(
        glm::angleAxis(glm::radians(90.0f * static_cast<float>(quarterTurns)), glm::vec3(0.0f, 1.0f, 0.0f)) *
        stageTransform.LocalRotation());

    for (const auto& so : targetsRoot->FindAllBelow<StageObject>()) {
        AddTarget(so);
    }
    groupCount = static_cast<std::int32_t>(_registry.CountDiscardSplitGroups());

    _hud->ResetProgress();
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
    lastExplosionTime = -explosionCD;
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
        currentStage->GetObject().SetEnabled(false);
        currentStage->OnStageExit();
        GetScene()->Destroy(currentStage->GetObject());
    }
    ClearTargets();
}

// The gameplay task and the settling of spent attempts.

Block GamePlayController::GamePlayTask() {
    gameResult = GameResult::None;
    resultReason = ResultReason::None;
    hasFirstClick = false;
    lastExplosionTime = -explosionCD;
    _hud->ShowClock(HasFlag(loseCondition, LoseCondition::TimesUp));
    _hud->ShowTapHint(true);
    _destroyedTargets = _registry.CountDestroyed();
    while (true) {
        // An object destroyed outright (a destroying volume) leaves no removal behind; without this a
        // stage whose last object to clear went that way could never be won.
        if (const std::size_t destroyed = _registry.CountDestroyed(); destroyed > _destroyedTargets) {
            _destroyedTargets = destroyed;
            if (gameResult == GameResult::None) {
                CheckResult(Ref<StageObject>());
            }
            _hud->ShowKindsLeft(_registry);
        }
        if (gameResult == GameResult::TimesUp) {
            break;
        }
        if (gameResult != GameResult::None) {
            co_yield Coroutine::Sleep(resultPause);
            break;
        }
        const bool spent = placeTNTTimes >= placeTNTTimeLimit;
        if (spent && AttemptHasSettled()) {
            CheckPlaceEndResult();
            continue;
        }
        const Engine::Input& input = GetScene()->GetInput();
        if (!spent && input.PointerHeld() && gamePlayTime >= lastExplosionTime + explosionCD) {
            lastExplosionTime = gamePlayTime;
            ExplosionAt(input.PointerPosition());
            hasFirstClick = true;
            _hud->ShowTapHint(false);
        } else if (spent && input.PointerHeld() && !_pointerWasHeld) {
            AnswerTapWithoutCharge(input.PointerPosition());
        }
        _pointerWasHeld = input.PointerHeld();
        const float delta = Coroutine::Delta();
        if (hasFirstClick) {
            gamePlayTime += delta;
        }
        if (HasFlag(loseCondition, LoseCondition::TimesUp)) {
            UpdateTime(gamePlayTime);
        }
        if (_timeSinceExplosion) {
            *_timeSinceExplosion += delta;
        }
        co_yield nullptr;
    }
    _hud->ShowTapHint(false);
    ShowResult(gameResult);
    _hud->SetResultTakesPointer(false);
    co_yield Coroutine::Sleep(resultLockTime);
    _hud->SetResultTakesPointer(true);
}

bool GamePlayController::AttemptHasSettled() const {
    // A burning fuse will still explode and move things, however long the stage has been still.
    for (const auto& member : _mainExecutor) {
        if (member.get() != gamePlayCoroutine.get() && !member->Finished()) {
            return false;
        }
    }
    // The time limit counts from an explosion only: looking at the stage before the last charge
    // goes off must not cut that charge's effect short.
    if (_timeSinceExplosion && *_timeSinceExplosion >= settleTimeLimit) {
        return true;
    }
    return _registry.AllAtRest();
}

// Level settlement and continue.

std::shared_ptr<StageSetting::StageSettingItem> GamePlayController::StageSettingItemMoveNext() {
    switch (gameResult) {
    case GameResult::Lose:
    case GameResult::TimesUp:
        LevelFailedEvent(displayCurrentStageId());
        LevelRestartEvent(displayCurrentStageId());
        break;
    case GameResult::Win: {
        LevelCompleteEvent(displayCurrentStageId());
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

// Taps and explosions.

void GamePlayController::ExplosionAt(glm::vec2 mousePosition) {
    if (placeTNTTimes >= placeTNTTimeLimit || !gamePlayCamera) {
        return;
    }
    const Engine::Ray ray = gamePlayCamera->RayThroughPixel(mousePosition);
    const auto hit =
        Engine::PhysicsWorld::Of(*GetScene()).Raycast(ray.origin, ray.direction, tapRayLength, tapLayerMask);
    if (!hit) {
        RaiseTapOnSea(ray);
        return;
    }
    const bool charge = hit->body && _registry.Bodies().contains(hit->body);
    const bool ground = hit->object && hit->object->Name() == "Base";
    // Told before the blast, so that the answer to the tap comes ahead of what it sets off.
    RaiseGameEvent(GetScene(),
                   GameEvent(charge || ground ? GameEvent::Kind::TapTaken : GameEvent::Kind::TapRefused,
                             hit->point, 0.0f, TappedObject(*hit)));
    if (charge) {
        PlaceTNTAt(hit->point);
        SpendPlaceTNTTImes();
    }
    if (ground) {
        ExplosionAtPoint(hit->point);
    }
}

void GamePlayController::AnswerTapWithoutCharge(glm::vec2 mousePosition) {
    if (!gamePlayCamera || GameEventFeed::Find(*GetScene()) == nullptr) {
        return;
    }
    const Engine::Ray ray = gamePlayCamera->RayThroughPixel(mousePosition);
    const auto hit =
        Engine::PhysicsWorld::Of(*GetScene()).Raycast(ray.origin, ray.direction, tapRayLength, tapLayerMask);
    if (hit) {
        RaiseGameEvent(GetScene(),
                       GameEvent(GameEvent::Kind::TapRefused, hit->point, 0.0f, TappedObject(*hit)));
    } else {
        RaiseTapOnSea(ray);
    }
}

void GamePlayController::RaiseTapOnSea(const Engine::Ray& ray) {
    // A tap on the open sea is answered where its ray meets the surface.
    const float level = water ? water->GetTransform().Position().y : 0.0f;
    if (!(ray.direction.y < 0.0f) || ray.origin.y < level) {
        return;
    }
    const float along = (level - ray.origin.y) / ray.direction.y;
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::TapRefused, ray.origin + ray.direction * along));
}

void GamePlayController::PlaceTNTAt(const glm::vec3& pos) {
    if (!stageObjectTNT || !targetsRoot) {
        Engine::SceneLog::Error(*this,
                                "GamePlayController: the charge template or the stage root is missing");
        return;
    }
    const Ref<StageObject_TNT> tnt = GetScene()->Instantiate(*stageObjectTNT, targetsRoot.Get(),
                                                             pos + glm::vec3(0.0f, tntPlacementHeight, 0.0f),
                                                             glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    AddTarget(tnt);
    if (tnt) {
        tnt->Fire();
    }
}

void GamePlayController::SpendPlaceTNTTImes() {
    placeTNTTimes += 1;
    _hud->ShowChargesLeft(placeTNTTimeLimit - placeTNTTimes);
}

void GamePlayController::ExplosionAtPoint(const glm::vec3& pos) {
    _timeSinceExplosion = 0.0f;
    // Work on a copy: receivers remove and destroy objects while the loop runs.
    const TargetList inRange = _registry.Targets();
    if (bombRange > 0.0f) {
        for (const auto& entry : inRange) {
            if (!entry) {
                continue;
            }
            const glm::vec3 d = entry->GetTransform().Position() - pos;
            const float dist = glm::length(d);
            if (dist > bombRange) {
                continue;
            }
            glm::vec3 n = dist > 0.0f ? d / dist : glm::vec3(0.0f);
            n.y = std::max(n.y, minimumUpward);
            const float t = 1.0f - (bombRange - dist) / bombRange;
            const float f = bombForceCurve.Evaluate(t);
            const glm::vec3 force = n * f * bombRange * bombForceRatio;
            if (entry->rigid) {
                entry->rigid->AddForce(force);
            }
            entry->ReceiveExplosion();
        }
    }
    ExplosionParticle(pos + glm::vec3(0.0f, particleLift, 0.0f));
    RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Explosion, pos, bombRange));
}

void GamePlayController::ExplosionParticle(const glm::vec3& pos) {
    if (explosionList.empty()) {
        return;
    }
    const Ref<Engine::ParticleEffect> effect = explosionList.front();
    explosionList.pop_front();
    explosionList.push_back(effect);
    if (effect) {
        effect->GetTransform().SetPosition(pos);
        effect->Play();
    }
}

// Outcome, progress, clock and result panel.

namespace {

OutcomeRules RulesOf(const GamePlayController& c) {
    return {c.winCondition, c.loseCondition, c.groupWinProgress};
}

} // namespace

void GamePlayController::CheckResult(const Ref<StageObject>& so) {
    OutcomeRules::Removed removed;
    // A destroyed object's fields can no longer be read: it decides nothing by its own purpose.
    if (so) {
        removed = {true, so->stageObjectPurpose,
                   dynamic_cast<const StageObjectSplitGroup*>(so.Get()) != nullptr};
    }
    const auto decision = RulesOf(*this).CheckResult(
        {gameResult, resultReason}, removed, _registry.AnyWithPurpose(StageObjectPurposeEnum::Discard),
        GroupProgress());
    if (decision.updatesProgress) {
        _hud->AnimateProgress(GroupProgress());
    }
    const bool changed = decision.outcome.result != gameResult;
    gameResult = decision.outcome.result;
    resultReason = decision.outcome.reason;
    // The panel keeps the text it popped in with; its reason and its button follow the result,
    // which is what a click on the button acts on.
    if (changed && _hud->ResultShown()) {
        _hud->ShowResultActions(gameResult, resultReason);
    }
}

void GamePlayController::CheckPlaceEndResult() {
    const auto decision = RulesOf(*this).CheckPlaceEndResult(
        _registry.AnyWithPurpose(StageObjectPurposeEnum::Discard), GroupProgress());
    if (decision.updatesProgress) {
        _hud->AnimateProgress(GroupProgress());
    }
    gameResult = decision.outcome.result;
    resultReason = decision.outcome.reason;
}

void GamePlayController::OnTriggerObject(const Ref<Engine::RigidBody>& r) {
    if (r && water) {
        const glm::vec3 at = r->GetTransform().Position();
        RaiseGameEvent(GetScene(),
                       GameEvent(GameEvent::Kind::Splash, {at.x, water->GetTransform().Position().y, at.z},
                                 glm::length(r->Velocity())));
    }
    const Ref<StageObject> so = _registry.FindByBody(r);
    if (!so) {
        return;
    }
    // Read before removing: a removal may take the object's tree down with it.
    const glm::vec3 position = so->GetTransform().Position();
    if (!so->Remove()) {
        return;
    }
    if (useCounterLight && counterLight && water) {
        counterLight->GetTransform().SetPosition(
            {position.x, water->GetTransform().Position().y + counterLightLift, position.z});
        counterLight->Play();
    }
}

float GamePlayController::GroupProgress() const {
    return OutcomeRules::GroupProgress(_registry.CountDiscardSplitGroups(), groupCount, groupWinProgress);
}

void GamePlayController::UpdateTime(float time) {
    const float left = maxGamePlayTime - time;
    _hud->ShowTimeLeft(left);
    if (RulesOf(*this).TimeIsUp(left)) {
        gameResult = GameResult::TimesUp;
        resultReason = ResultReason::TimeRanOut;
        SetSimulation(false);
    }
}

void GamePlayController::ShowResult(GameResult result) {
    lastStars = PlayerProgress::StarsFor(result == GameResult::Win, placeTNTTimeLimit - placeTNTTimes,
                                         maxGamePlayTime - gamePlayTime, maxGamePlayTime);
    if (lastStars > 0 && stageSetting) {
        // Stars are kept as soon as they are earned; the level waits for the panel's button.
        PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), stageSetting->StageCount());
        if (progress.RecordStars(_currentStageIndex, lastStars)) {
            Engine::SettingsStore::Of(*GetScene()).Flush();
        }
    }
    if (result == GameResult::Win) {
        RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Win));
    } else if (result == GameResult::Lose || result == GameResult::TimesUp) {
        RaiseGameEvent(GetScene(), GameEvent(GameEvent::Kind::Loss, glm::vec3(0.0f), 0.0f, {},
                                             LossReasonOf(resultReason)));
    }
    _hud->ShowResult(result, resultReason);
    _hud->ShowStars(lastStars);
}

void GamePlayController::SetSimulation(bool on) {
    Engine::PhysicsWorld::Of(*GetScene()).SetAutoSimulation(on);
}
