#include "game/game_play_controller.hpp"

#include "data/stage_object_type_setting.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/enum_description.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/util/analytics.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/random.hpp"
#include "engine/util/settings_store.hpp"
#include "game/ad_simulator.hpp"
#include "game/detail/hud_format.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object_split_group.hpp"
#include "stage/stage_object_tnt.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_set>

using Engine::Ref;
using Velqor::Tarn::Block;
using Velqor::Tarn::Coroutine;

static const Engine::EnumRegistration<GamePlayController::WinCondition> winConditionNames(
    "WinCondition",
    {{"None", GamePlayController::WinCondition::None},
     {"CleanAllStageObject", GamePlayController::WinCondition::CleanAllStageObject},
     {"DestroyGroupGreatSetting", GamePlayController::WinCondition::DestroyGroupGreatSetting},
     {"FindTreasure", GamePlayController::WinCondition::FindTreasure}},
    true);
static const Engine::EnumRegistration<GamePlayController::LoseCondition> loseConditionNames(
    "LoseCondition",
    {{"None", GamePlayController::LoseCondition::None},
     {"CleanNeedStayStageObject", GamePlayController::LoseCondition::CleanNeedStayStageObject},
     {"TimesUp", GamePlayController::LoseCondition::TimesUp}},
    true);
static const Engine::EnumRegistration<GamePlayController::GameResult>
    gameResultNames("GameResult", {{"None", GamePlayController::GameResult::None},
                                   {"Win", GamePlayController::GameResult::Win},
                                   {"Lose", GamePlayController::GameResult::Lose},
                                   {"TimesUp", GamePlayController::GameResult::TimesUp}});

BW_DESCRIBE(GamePlayController, Engine::Component) {
    using C = GamePlayController;
    d.Field("winCondition", &C::winCondition)
        .Field("loseCondition", &C::loseCondition)
        .Field("groupWinProgress", &C::groupWinProgress)
        .Field("stageSetting", &C::stageSetting)
        .Field("stageObjectTypeSetting", &C::stageObjectTypeSetting)
        .Field("gamePlayCamera", &C::gamePlayCamera)
        .Field("bombRange", &C::bombRange)
        .Field("bombForceCurve", &C::bombForceCurve)
        .Field("bombForceRatio", &C::bombForceRatio)
        .Field("particle", &C::particle)
        .Field("outlineParticle", &C::outlineParticle)
        .Field("stageObjectTNT", &C::stageObjectTNT)
        .Field("targetsRoot", &C::targetsRoot)
        .Field("water", &C::water)
        .Field("useCounterLight", &C::useCounterLight)
        .Field("counterLight", &C::counterLight)
        .Field("restartButton", &C::restartButton)
        .Field("resultContainer", &C::resultContainer)
        .Field("winText", &C::winText)
        .Field("loseText", &C::loseText)
        .Field("timeUpText", &C::timeUpText)
        .Field("timeSlider", &C::timeSlider)
        .Field("timeText", &C::timeText)
        .Field("timeResetAdButton", &C::timeResetAdButton)
        .Field("adSim", &C::adSim)
        .Field("stayItemList", &C::stayItemList)
        .Field("discardItemList", &C::discardItemList)
        .Field("progressSlider", &C::progressSlider)
        .Field("targetProgressSlider", &C::targetProgressSlider)
        .Field("progressText", &C::progressText)
        .Field("tntTimesText", &C::tntTimesText)
        .Field("stageIdText", &C::stageIdText)
        .Field("gamePlayTime", &C::gamePlayTime)
        .NotStored()
        .Field("explosionCD", &C::explosionCD)
        .NotStored()
        .Field("lastExplosionTime", &C::lastExplosionTime)
        .NotStored()
        .Field("hasFirstClick", &C::hasFirstClick)
        .NotStored()
        .Field("placeTNTTimeLimit", &C::placeTNTTimeLimit)
        .NotStored()
        .Field("placeTNTTimes", &C::placeTNTTimes)
        .NotStored()
        .Field("gameResult", &C::gameResult)
        .NotStored()
        .Field("currentStage", &C::currentStage)
        .NotStored()
        .ReadOnly("currentStageIndex", &C::currentStageIndex)
        .Field("groupCount", &C::groupCount)
        .NotStored();
}

namespace {

constexpr const char* levelKey = "level";
constexpr const char* continuePlacement = "Continue";
constexpr float resultPause = 0.5f;
constexpr float resultLockTime = 0.3f;
constexpr float popInScale = 2.0f;
constexpr float popInTime = 0.3f;
constexpr float punchTime = 0.3f;
constexpr float lowTimeSeconds = 6.0f;
constexpr float progressSecondsPerUnit = 5.0f;
constexpr float counterLightLift = 0.01f;
constexpr float particleLift = 0.6f;
constexpr float minimumUpward = 2.0f;

int PositiveModulo(int value, int count) {
    const int remainder = value % count;
    return remainder < 0 ? remainder + count : remainder;
}

bool IsDiscardSplitGroup(const Ref<StageObject>& so) {
    return so && so->stageObjectPurpose == StageObjectPurposeEnum::Discard &&
           dynamic_cast<const StageObjectSplitGroup*>(so.Get()) != nullptr;
}

void EnableIfPresent(const Ref<Engine::SceneObject>& node, bool enabled) {
    if (node) {
        node->SetEnabled(enabled);
    }
}

} // namespace

// Creation and the per-frame resume.

GamePlayController::GamePlayController() = default;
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
        Engine::Log::Error("GamePlayController: the stage list is missing or holds no stage");
        return;
    }
    const int stored = Engine::SettingsStore::Default().ReadInt(levelKey, 0);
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
    if (!so) {
        return;
    }
    if (!so->rigid) {
        Engine::Log::Error("Stage object {0} has no rigid body of its own and is not registered", so->Name());
        return;
    }
    if (_rigidQueryStageObject.contains(so->rigid)) {
        Engine::Log::Error(
            "Stage object {0} shares its rigid body with another stage object and is not registered",
            so->Name());
        return;
    }
    _targets.push_back(so);
    _rigidQueryStageObject.emplace(so->rigid, so);
}

bool GamePlayController::RemoveTarget(const Ref<StageObject>& so) {
    const auto found = std::find(_targets.begin(), _targets.end(), so);
    const bool wasRegistered = found != _targets.end();
    if (wasRegistered) {
        _targets.erase(found);
    }
    // Only the entry that maps to `so` goes: a body registered for another object stays.
    bool erased = false;
    if (so && so->rigid) {
        if (auto entry = _rigidQueryStageObject.find(so->rigid);
            entry != _rigidQueryStageObject.end() && entry->second == so) {
            _rigidQueryStageObject.erase(entry);
            erased = true;
        }
    }
    if (!erased && wasRegistered) {
        // A destroyed object cannot tell its body any more: find its entry by value.
        for (auto entry = _rigidQueryStageObject.begin(); entry != _rigidQueryStageObject.end(); ++entry) {
            if (entry->second == so) {
                _rigidQueryStageObject.erase(entry);
                break;
            }
        }
    }
    CheckResult(so);
    return wasRegistered;
}

void GamePlayController::ClearTargets() {
    _targets.clear();
    _rigidQueryStageObject.clear();
}

std::string GamePlayController::RegistryProblem() const {
    if (_targets.size() != _rigidQueryStageObject.size()) {
        return fmt::format("{} targets but {} bodies in the map", _targets.size(),
                           _rigidQueryStageObject.size());
    }
    std::unordered_set<Ref<StageObject>> targetSet(_targets.begin(), _targets.end());
    if (targetSet.size() != _targets.size()) {
        return "a stage object is registered twice";
    }
    for (const auto& [body, so] : _rigidQueryStageObject) {
        if (!targetSet.contains(so)) {
            return "a body maps to an object that is not a target";
        }
    }
    std::unordered_set<Ref<Engine::RigidBody>> bodies;
    for (const auto& target : _targets) {
        if (!target) {
            continue;
        }
        if (!target->rigid) {
            return fmt::format("target {} has no body", target->Name());
        }
        const auto entry = _rigidQueryStageObject.find(target->rigid);
        if (entry == _rigidQueryStageObject.end() || entry->second != target) {
            return fmt::format("the body of target {} does not map to it", target->Name());
        }
        if (!bodies.insert(target->rigid).second) {
            return fmt::format("target {} shares its body", target->Name());
        }
    }
    return {};
}

// Entering, starting and taking down a stage.

void GamePlayController::EnterGamePlay(
    const std::shared_ptr<StageSetting::StageSettingItem>& stageSettingItem) {
    if (!stageSettingItem || !stageSettingItem->stageController || !targetsRoot) {
        Engine::Log::Error(
            "GamePlayController: the stage entry has no stage template, or the stage root is missing");
        return;
    }
    currentStage = stageSettingItem->stageController->InstantiateStage(*targetsRoot);

    const int quarterTurns = Engine::Random::Default().Range(0, 3);
    Engine::Transform& stageTransform = currentStage->GetTransform();
    stageTransform.SetLocalRotation(
        glm::angleAxis(glm::radians(90.0f * static_cast<float>(quarterTurns)), glm::vec3(0.0f, 1.0f, 0.0f)) *
        stageTransform.LocalRotation());

    for (const auto& so : targetsRoot->FindAllBelow<StageObject>()) {
        AddTarget(so);
    }
    groupCount =
        static_cast<std::int32_t>(std::count_if(_targets.begin(), _targets.end(), IsDiscardSplitGroup));

    progressTween.Kill();
    if (progressSlider) {
        progressSlider->SetValue(0.0f);
    }
    if (progressText) {
        progressText->text = detail::FormatPercent(0.0f);
    }
    placeTNTTimeLimit = stageSettingItem->tntLimit;
    placeTNTTimes = 0;
    // A continued attempt keeps counting from the stage's last explosion; a new stage has none yet.
    _timeSinceExplosion.reset();
    // The counter shows the stage's allowance from entry on, not only after the first charge.
    SetTntTimesText(placeTNTTimeLimit);
    currentStage->OnStageEnter();
    if (resultContainer) {
        resultContainer->GetObject().SetEnabled(false);
    }
    FillIconLists();
}

void GamePlayController::FillIconLists() {
    auto getAllStageObjectType = [this](StageObjectPurposeEnum purpose) {
        std::vector<StageObjectTypeEnum> types;
        for (const auto& target : _targets) {
            if (target && target->stageObjectPurpose == purpose &&
                std::find(types.begin(), types.end(), target->stageObjectType) == types.end()) {
                types.push_back(target->stageObjectType);
            }
        }
        return types;
    };
    auto sendDataFor = [this](const std::vector<StageObjectTypeEnum>& types) {
        std::vector<UI_StageTypeIconItem::SendData> result;
        result.reserve(types.size());
        for (const StageObjectTypeEnum type : types) {
            result.push_back({stageObjectTypeSetting->Query(type).icon});
        }
        return result;
    };
    if (!stageObjectTypeSetting) {
        Engine::Log::Error(
            "GamePlayController: the object-type table is missing; the icon lists stay as they are");
        return;
    }
    const auto stay = sendDataFor(getAllStageObjectType(StageObjectPurposeEnum::Stay));
    const auto discard = sendDataFor(getAllStageObjectType(StageObjectPurposeEnum::Discard));
    if (stayItemList) {
        stayItemList->UpdateData(stay);
    }
    if (discardItemList) {
        discardItemList->UpdateData(discard);
    }
}

void GamePlayController::StartGamePlay() {
    if (resultContainer) {
        resultContainer->GetObject().SetEnabled(false);
    }
    gamePlayTime = 0.0f;
    lastExplosionTime = -explosionCD;
    if (gamePlayCoroutine) {
        _mainExecutor.Remove(gamePlayCoroutine.get());
    }
    gamePlayCoroutine = std::make_shared<Coroutine>(GamePlayTask());
    _mainExecutor.Add(gamePlayCoroutine);
    SetSimulation(true);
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
    hasFirstClick = false;
    lastExplosionTime = -explosionCD;
    if (timeText) {
        if (Engine::SceneObject* panel = timeText->GetObject().Parent()) {
            panel->SetEnabled(HasFlag(loseCondition, LoseCondition::TimesUp));
        }
    }
    _destroyedTargets = CountDestroyedTargets();
    while (true) {
        // An object destroyed outright (a destroying volume) leaves no removal behind; without this a
        // stage whose last object to clear went that way could never be won.
        if (const std::size_t destroyed = CountDestroyedTargets(); destroyed > _destroyedTargets) {
            _destroyedTargets = destroyed;
            if (gameResult == GameResult::None) {
                CheckResult(Ref<StageObject>());
            }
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
        }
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
    ShowResult(gameResult);
    if (resultContainer) {
        resultContainer->hitTestable = false;
    }
    co_yield Coroutine::Sleep(resultLockTime);
    if (resultContainer) {
        resultContainer->hitTestable = true;
    }
}

std::size_t GamePlayController::CountDestroyedTargets() const {
    return static_cast<std::size_t>(std::count_if(_targets.begin(), _targets.end(),
                                                  [](const Ref<StageObject>& target) { return !target; }));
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
    return std::all_of(_targets.begin(), _targets.end(), [](const Ref<StageObject>& target) {
        return !target || !target->rigid || target->rigid->IsAtRest();
    });
}

// Level settlement, continue and analytics.

std::shared_ptr<StageSetting::StageSettingItem> GamePlayController::StageSettingItemMoveNext() {
    switch (gameResult) {
    case GameResult::Lose:
    case GameResult::TimesUp:
        LevelFailedEvent(displayCurrentStageId());
        LevelRestartEvent(displayCurrentStageId());
        break;
    case GameResult::Win: {
        LevelCompleteEvent(displayCurrentStageId());
        _currentStageIndex = PositiveModulo(_currentStageIndex + 1, stageSetting->StageCount());
        UpdateStageText();
        Engine::SettingsStore& store = Engine::SettingsStore::Default();
        store.WriteInt(levelKey, _currentStageIndex);
        store.Flush();
        LevelStartedEvent(displayCurrentStageId());
        break;
    }
    case GameResult::None:
        break;
    }
    return stageSetting->GetStageItem(_currentStageIndex);
}

void GamePlayController::UpdateStageText() {
    if (stageIdText) {
        stageIdText->text = displayCurrentStageId();
    }
}

void GamePlayController::ContinueByAdvert() {
    LevelContinueRewardVideoStartEvent(displayCurrentStageId());
    if (!adSim) {
        Engine::Log::Error("GamePlayController: the advert panel is missing");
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

namespace {

void Report(Engine::AnalyticsEventKind kind, const char* logText, const std::string& level,
            const char* placement = "") {
    Engine::Log::Info(std::string(logText) + level);
    Engine::Analytics::Report({kind, level, placement});
}

} // namespace

void GamePlayController::LevelStartedEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelStarted, "[Orvane Analytics] Started. Level ", level);
}
void GamePlayController::LevelCompleteEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelComplete, "[Orvane Analytics] Complete. Level ", level);
}
void GamePlayController::LevelFailedEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelFailed, "[Orvane Analytics] Failed. Level ", level);
}
void GamePlayController::LevelRestartEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::LevelRestart, "[Orvane Analytics] Restart. Level ", level);
}
void GamePlayController::LevelContinueRewardVideoStartEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::RewardVideoStarted, "[Orvane Analytics] Continue. Level ", level,
           continuePlacement);
}
void GamePlayController::LevelContinueRewardVideoRewardReceivedEvent(const std::string& level) {
    Report(Engine::AnalyticsEventKind::RewardVideoRewardReceived,
           "[Orvane Analytics] Continue Success. Level ", level, continuePlacement);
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
        return;
    }
    if (hit->body && _rigidQueryStageObject.contains(hit->body)) {
        PlaceTNTAt(hit->point);
        SpendPlaceTNTTImes();
    }
    if (hit->object && hit->object->Name() == "Base") {
        ExplosionAtPoint(hit->point);
    }
}

void GamePlayController::PlaceTNTAt(const glm::vec3& pos) {
    if (!stageObjectTNT || !targetsRoot) {
        Engine::Log::Error("GamePlayController: the charge template or the stage root is missing");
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
    SetTntTimesText(placeTNTTimeLimit - placeTNTTimes);
}

void GamePlayController::SetTntTimesText(std::int32_t left) {
    if (tntTimesText) {
        tntTimesText->text = detail::FormatCharges(left);
    }
}

void GamePlayController::ExplosionAtPoint(const glm::vec3& pos) {
    _timeSinceExplosion = 0.0f;
    // Work on a copy: receivers remove and destroy objects while the loop runs.
    const TargetList inRange = _targets;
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

void GamePlayController::CheckResult(const Ref<StageObject>& so) {
    // A destroyed object's fields can no longer be read: it decides nothing by its own purpose.
    const bool alive = so.IsAlive();
    const auto discardLeft = [this] {
        return std::any_of(_targets.begin(), _targets.end(), [](const Ref<StageObject>& target) {
            return target && target->stageObjectPurpose == StageObjectPurposeEnum::Discard;
        });
    };
    if (HasFlag(loseCondition, LoseCondition::CleanNeedStayStageObject) && alive &&
        so->stageObjectPurpose == StageObjectPurposeEnum::Stay) {
        gameResult = GameResult::Lose;
    } else if (HasFlag(winCondition, WinCondition::CleanAllStageObject) && !discardLeft()) {
        gameResult = GameResult::Win;
    }
    if (gameResult != GameResult::None) {
        return;
    }
    if (HasFlag(winCondition, WinCondition::DestroyGroupGreatSetting) && alive &&
        dynamic_cast<const StageObjectSplitGroup*>(so.Get()) != nullptr) {
        if (UpdateProgress() >= groupWinProgress) {
            gameResult = GameResult::Win;
        }
    }
}

void GamePlayController::OnTriggerObject(const Ref<Engine::RigidBody>& r) {
    if (!r) {
        return;
    }
    const auto entry = _rigidQueryStageObject.find(r);
    if (entry == _rigidQueryStageObject.end() || !entry->second) {
        return;
    }
    const Ref<StageObject> so = entry->second;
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
    const float needed = groupWinProgress * static_cast<float>(groupCount);
    if (!(needed > 0.0f)) {
        return 0.0f;
    }
    const auto left =
        static_cast<float>(std::count_if(_targets.begin(), _targets.end(), IsDiscardSplitGroup));
    return std::clamp(1.0f - left / needed, 0.0f, 1.0f);
}

float GamePlayController::UpdateProgress() {
    const float end = GroupProgress();
    const float start = progressSlider ? progressSlider->Value() : 0.0f;
    progressTween.Kill();
    const Ref<Engine::Slider> slider = progressSlider;
    const Ref<Engine::Label> text = progressText;
    const float winProgress = groupWinProgress;
    progressTween = Engine::TweenSystem::For(*GetScene())
                        .TweenFloat(
                            start, end, std::max(0.0f, (end - start) * progressSecondsPerUnit),
                            [slider, text, winProgress](float v) {
                                if (slider) {
                                    slider->SetValue(v);
                                }
                                if (text) {
                                    const float shown = winProgress > 0.0f ? v / winProgress : 1.0f;
                                    text->text = detail::FormatPercent(std::clamp(shown, 0.0f, 1.0f));
                                }
                            },
                            Ref<Engine::Object>(this));
    return end;
}

void GamePlayController::UpdateTime(float time) {
    const float left = maxGamePlayTime - time;
    if (timeSlider) {
        timeSlider->SetMaxValue(maxGamePlayTime);
        timeSlider->SetValue(left);
    }
    if (timeText) {
        const std::string before = timeText->text;
        // The clock never shows a negative number of seconds.
        timeText->text = detail::FormatWhole(std::max(left, 0.0f));
        timeText->color =
            left < lowTimeSeconds ? Engine::Color(1.0f, lowTimeGreen, 0.0f, 1.0f) : Engine::Color::White();
        if (timeText->text != before) {
            Engine::TweenSystem& tweens = Engine::TweenSystem::For(*GetScene());
            Engine::Transform& transform = timeText->GetTransform();
            tweens.StopTweensOn(transform);
            transform.SetLocalScale(glm::vec3(1.0f));
            tweens.PunchScale(transform, glm::vec3(1.0f - left / maxGamePlayTime), punchTime, 1, 1.0f)
                .WithEase(Engine::Ease::OutBack);
        }
    }
    if (left <= 0.0f && HasFlag(loseCondition, LoseCondition::TimesUp)) {
        gameResult = GameResult::TimesUp;
        SetSimulation(false);
    }
}

void GamePlayController::ShowResult(GameResult result) {
    if (resultContainer) {
        resultContainer->GetObject().SetEnabled(true);
    }
    const std::pair<const Ref<Engine::SceneObject>*, GameResult> texts[] = {
        {&winText, GameResult::Win}, {&loseText, GameResult::Lose}, {&timeUpText, GameResult::TimesUp}};
    Ref<Engine::SceneObject> shown;
    for (const auto& [text, match] : texts) {
        EnableIfPresent(*text, match == result);
        if (match == result && *text) {
            shown = *text;
        }
    }
    if (shown) {
        Engine::TweenSystem& tweens = Engine::TweenSystem::For(*GetScene());
        Engine::Transform& transform = shown->GetTransform();
        tweens.StopTweensOn(transform);
        transform.SetLocalScale(glm::vec3(1.0f));
        tweens.ScaleFrom(transform, popInScale, popInTime)
            .WithEase(Engine::Ease::OutBack)
            .WithClock(Engine::TweenClock::Real);
    }
}

void GamePlayController::CheckPlaceEndResult() {
    const bool discardLeft =
        std::any_of(_targets.begin(), _targets.end(), [](const Ref<StageObject>& target) {
            return target && target->stageObjectPurpose == StageObjectPurposeEnum::Discard;
        });
    if (HasFlag(winCondition, WinCondition::CleanAllStageObject) && !discardLeft) {
        gameResult = GameResult::Win;
        return;
    }
    if (HasFlag(winCondition, WinCondition::DestroyGroupGreatSetting)) {
        if (UpdateProgress() >= groupWinProgress) {
            gameResult = GameResult::Win;
            return;
        }
    }
    gameResult = GameResult::Lose;
}

void GamePlayController::SetSimulation(bool on) {
    Engine::PhysicsWorld::Of(*GetScene()).SetAutoSimulation(on);
}
