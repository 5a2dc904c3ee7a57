#pragma once
// GamePlayController: the level flow, the registry of the stage objects in play, taps and
// explosions, the outcome, the clock, the progress bar and the result panel.
//
// The controller keeps the operations and their order; each concept it leans on has a file of its
// own: the registry (target_registry), the win and lose rules (outcome_rules), what the HUD shows
// (hud_presenter) and the analytics reports (level_reports).
//
// Its operations sit in four source files: game_play_controller.cpp (creation and the per-frame
// resume; registry; entering, starting and taking down a stage; level settlement and continue),
// game_play_controller_attempt.cpp (the gameplay task and the settling of spent attempts),
// game_play_controller_explosions.cpp (taps and explosions) and game_play_controller_outcome.cpp
// (outcome, progress, clock and result panel); its authored fields are described in
// game_play_controller_description.cpp.

#include "coroutines/block.hpp"
#include "coroutines/coroutine.hpp"
#include "coroutines/executor.hpp"
#include "data/stage_object_type_setting.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/particle_effect.hpp"
#include "engine/tween/tween_handle.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/curve.hpp"
#include "game/ad_simulator.hpp"
#include "game/target_registry.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "stage/i_game_play_controller.hpp"
#include "stage/stage_controller.hpp"
#include "stage/stage_object.hpp"
#include "stage/stage_object_tnt.hpp"
#include "stage/stage_setting.hpp"

#include <cstdint>
#include <deque>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class HudPresenter;

/// The heart of the game: one component of the game scene, found through its scene's controller slot
/// (`IGamePlayController::Of`, which stage content uses) or, with one game in play, through `Instance()`.
///
/// It owns the level flow (which stage is played, entering and clearing it, the stored level index,
/// the restart and continue buttons, the analytics reports), the registry of the stage objects in
/// play (`targets()` and `rigidQueryStageObject()`, which change together), and `mainExecutor()`,
/// resumed once per frame with the frame's game delta. An attempt at a stage is one coroutine, the
/// gameplay task; charge fuses are further coroutines on the same executor.
///
/// *Authored values.* Every field marked "editor" is set on the component in the scene file; the
/// code expects each to be set (a missing widget is skipped where that is harmless, and the scene
/// check of the game session refuses a scene without the essential ones).
///
/// *Settling a spent attempt.* When the charges are used up while no result is set, the attempt
/// keeps running (taps do nothing, the clock still runs, removals still decide). It first waits
/// until no fuse burns; then it settles once every registered body rests, or once `settleTimeLimit`
/// seconds of gameplay time have passed since the stage's last explosion (time before the first
/// explosion never counts). Then `CheckPlaceEndResult` decides, and the 0.5 s pause and the panel
/// follow.
///
/// *Objects destroyed outright* (by a destroying volume) stay registered as absent entries and count
/// as gone; the gameplay task re-evaluates the outcome in the frame after such an entry appears.
///
/// Main thread only, like everything in a scene.
class GamePlayController : public Engine::Component, public IGamePlayController {
public:
    /// How a stage is won (a flag set).
    enum class WinCondition : std::int32_t {
        None = 0,
        CleanAllStageObject = 1,
        DestroyGroupGreatSetting = 2,
        /// Declared for authored data; no rule tests it.
        FindTreasure = 4,
    };
    /// How a stage is lost (a flag set); `TimesUp` also switches the clock on.
    enum class LoseCondition : std::int32_t {
        None = 0,
        CleanNeedStayStageObject = 1,
        TimesUp = 2,
    };
    /// The outcome of an attempt so far.
    enum class GameResult : std::int32_t {
        None = 0,
        Win = 1,
        Lose = 2,
        TimesUp = 3,
    };
    /// Why the result held was reached, for the result panel to say.
    enum class ResultReason : std::int32_t {
        None = 0,
        /// Nothing that must go is left.
        AllCleared = 1,
        /// Enough of the grouped objects that must go were broken up.
        GroupGoalReached = 2,
        /// An object that must stay was removed.
        StayObjectLost = 3,
        /// The charges are spent and something that must go is still there.
        ChargesSpent = 4,
        /// The clock ran out.
        TimeRanOut = 5,
    };

    // Fields in declaration order; `Instance` is the static accessor below.

    /// How a stage is won. Editor.
    WinCondition winCondition = WinCondition::None;
    /// How a stage is lost. Editor.
    LoseCondition loseCondition = LoseCondition::None;
    /// Share of the stage's grouped `Discard` objects (0..1] that must be broken up to win by groups. Editor.
    float groupWinProgress = 1.0f;
    /// The ordered stage list. Editor.
    Engine::Ref<StageSetting> stageSetting;
    /// Icons per object type. Editor.
    Engine::Ref<StageObjectTypeSetting> stageObjectTypeSetting;
    /// The camera the taps are in. Editor.
    Engine::Ref<Engine::Camera> gamePlayCamera;
    /// Explosion radius, world units (> 0). Editor.
    float bombRange = 1.0f;
    /// Force factor by relative distance: 0 at the centre, 1 at the edge of the range. Editor.
    Engine::Curve bombForceCurve;
    /// Overall force scale. Editor.
    float bombForceRatio = 1.0f;
    /// Explosion effect template; 10 copies are made at creation. Editor.
    Engine::Ref<Engine::ParticleEffect> particle;
    /// Not used by the rules. Editor.
    Engine::Ref<Engine::ParticleEffect> outlineParticle;
    /// The charge a tap places. Editor.
    Engine::Ref<StageObject_TNT> stageObjectTNT;
    /// Parent of the stage in play and of placed charges. Editor.
    Engine::Ref<Engine::SceneObject> targetsRoot;
    /// Its height is the water surface. Editor.
    Engine::Ref<Engine::SceneObject> water;
    /// Show a flash where an object falls into the water. Editor.
    bool useCounterLight = false;
    /// That flash. Editor.
    Engine::Ref<Engine::ParticleEffect> counterLight;
    /// Next stage after a win, the same stage otherwise. Editor.
    Engine::Ref<Engine::Button> restartButton;
    /// The result panel: a UI node with an image. Editor.
    Engine::Ref<Engine::Image> resultContainer;
    /// Result texts for `Win`, `Lose` and `TimesUp`. Editor.
    Engine::Ref<Engine::SceneObject> winText;
    Engine::Ref<Engine::SceneObject> loseText;
    Engine::Ref<Engine::SceneObject> timeUpText;
    /// Remaining time. Editor.
    Engine::Ref<Engine::Slider> timeSlider;
    /// Remaining whole seconds; its parent node is the time panel. Editor.
    Engine::Ref<Engine::Label> timeText;
    /// Continue after watching an advert. Editor.
    Engine::Ref<Engine::Button> timeResetAdButton;
    /// The advert panel. Editor.
    Engine::Ref<AdSimulator> adSim;
    /// Icons of the object types that must stay, and of those that must go. Editor.
    Engine::Ref<UI_StageTypeIconItemList> stayItemList;
    Engine::Ref<UI_StageTypeIconItemList> discardItemList;
    /// Group-destruction progress, 0..1. Editor.
    Engine::Ref<Engine::Slider> progressSlider;
    /// Not used by the rules. Editor.
    Engine::Ref<Engine::Slider> targetProgressSlider;
    /// Progress in percent. Editor.
    Engine::Ref<Engine::Label> progressText;
    /// Charges left, "x N". Editor.
    Engine::Ref<Engine::Label> tntTimesText;
    /// The stage number shown to the player. Editor.
    Engine::Ref<Engine::Label> stageIdText;
    /// The only collision layer taps hit.
    static constexpr int layer_DrawCollider = 10;
    /// Declared for authored data; no rule uses it.
    static constexpr int layer_TreasureCollider = 11;
    // rigidQueryStageObject, targets and mainExecutor: see the accessors below.
    /// The time allowed in a stage, seconds.
    static constexpr float maxGamePlayTime = 15.0f;
    /// Seconds of gameplay time played in the attempt; runs from the first accepted tap.
    float gamePlayTime = 0.0f;
    /// Least gameplay time between two accepted taps, seconds.
    float explosionCD = 0.2f;
    /// `gamePlayTime` of the last accepted tap.
    float lastExplosionTime = -0.2f;
    /// A tap was accepted in this attempt.
    bool hasFirstClick = false;
    /// Charges allowed in the stage (from its entry).
    std::int32_t placeTNTTimeLimit = 0;
    /// Charges placed in the stage.
    std::int32_t placeTNTTimes = 0;
    /// The attempt's outcome so far.
    GameResult gameResult = GameResult::None;
    /// Why `gameResult` was reached, as the rules last set it (stale when something else writes
    /// `gameResult`; the result panel then falls back on the result alone).
    ResultReason resultReason = ResultReason::None;
    /// The running gameplay task.
    std::shared_ptr<Velqor::Tarn::Coroutine> gamePlayCoroutine;
    /// The explosion-effect pool, used first in, first out.
    std::deque<Engine::Ref<Engine::ParticleEffect>> explosionList;
    /// The running progress-bar animation.
    Engine::TweenHandle progressTween;
    /// The stage copy in play.
    Engine::Ref<StageController> currentStage;
    // currentStageIndex: see the accessors below.
    /// Split groups to destroy in the stage (`Discard` groups at stage entry).
    std::int32_t groupCount = 0;
    /// Stars the last attempt earned (`PlayerProgress::StarsFor`), set when its result is shown.
    std::int32_t lastStars = 0;

    /// Gameplay seconds after the last explosion at which a spent attempt is settled even though
    /// something still moves.
    static constexpr float settleTimeLimit = 4.0f;
    /// Size of the explosion-effect pool.
    static constexpr int explosionPoolSize = 10;
    /// How far a tap ray reaches, world units, and the layers it can hit (only `layer_DrawCollider`).
    static constexpr float tapRayLength = 500.0f;
    static constexpr std::uint32_t tapLayerMask = 1u << layer_DrawCollider;
    /// Height above the hit point at which a placed charge appears, world units.
    static constexpr float tntPlacementHeight = 0.25f;
    /// Colour of the clock text when less than 6 seconds are left.
    static constexpr float lowTimeGreen = 0.346352f;

    GamePlayController();
    ~GamePlayController() override;

    /// The controller of the one game in play, or nullptr when there is none or several are (never
    /// dangles; see `IGamePlayController::Instance`).
    static GamePlayController* Instance();

    /// The stage objects in play, in registration order (public read; only the controller writes).
    const TargetList& targets() const override { return _registry.Targets(); }
    /// From a registered object's body to that object.
    const RigidQuery& rigidQueryStageObject() const override { return _registry.Bodies(); }
    /// Runs the gameplay task and the charge fuses; resumed once per frame.
    Velqor::Tarn::Executor& mainExecutor() override { return _mainExecutor; }

    /// Index into the stage list of the stage in play, 0..StageCount-1.
    std::int32_t currentStageIndex() const { return _currentStageIndex; }
    void SetCurrentStageIndex(std::int32_t index) { _currentStageIndex = index; }
    /// The stage number the player sees and analytics report: `currentStageIndex` + 1, in decimal.
    std::string displayCurrentStageId() const;

    /// Appends `so` to `targets` and maps its body to it. An object without a body, or whose body is
    /// already registered, would break the registry: it is refused with an error line instead.
    void AddTarget(const Engine::Ref<StageObject>& so);
    /// Removes `so` from `targets` and its body's entry, then re-evaluates the outcome.
    /// @return whether `so` was in `targets`.
    bool RemoveTarget(const Engine::Ref<StageObject>& so) override;
    /// Empties `targets` and the map.
    void ClearTargets();

    /// Copies the stage of `stageSettingItem` under `targetsRoot`, turns it by 0, 90 or 180 degrees,
    /// registers every active stage object below `targetsRoot` and resets the HUD for it.
    void EnterGamePlay(const std::shared_ptr<StageSetting::StageSettingItem>& stageSettingItem);
    /// Starts a new attempt on the current stage.
    void StartGamePlay();
    /// Takes the current stage down (the copy is destroyed at the end of the frame).
    void ClearGamePlay();

    /// Plays stage `index` (0..StageCount-1) from its start, as the stage map does: takes the stage
    /// in play down, enters that one, reports that its level started and starts an attempt. The
    /// stored level is not touched (a win there moves play on without lowering it).
    void PlayStage(std::int32_t index);
    /// Plays the stage in play again from its start, settling nothing and reporting nothing (the
    /// pause panel's restart).
    void RestartStage();

    /// Pushes every registered object within `bombRange` of `pos` (world units), calls their
    /// `ReceiveExplosion` and plays a pooled explosion effect 0.6 above `pos`.
    void ExplosionAtPoint(const glm::vec3& pos) override;
    /// A body entered the water: removes its stage object and flashes where it fell.
    void OnTriggerObject(const Engine::Ref<Engine::RigidBody>& r) override;

    /// Group progress now: clamp(1 - c / (groupWinProgress * groupCount), 0, 1) with c the `Discard`
    /// split groups still registered; 0 for a stage without such groups.
    float GroupProgress() const;

    /// Checks the registry invariant: sizes equal, every live target's body maps to it, every map
    /// entry belongs to a target, no body shared. Returns an empty string when it holds, else what is
    /// wrong. Cost: O(targets). For tests and diagnostics.
    std::string RegistryProblem() const { return _registry.Problem(); }

protected:
    void OnCreate() override;
    void OnTick() override;
    void OnDestroy() override;

private:
    friend struct GamePlayControllerAccess;

    std::shared_ptr<StageSetting::StageSettingItem> StageSettingItemMoveNext();
    void UpdateStageText();
    Velqor::Tarn::Block GamePlayTask();
    bool AttemptHasSettled() const;
    void ContinueByAdvert();

    void LevelStartedEvent(const std::string& level);
    void LevelCompleteEvent(const std::string& level);
    void LevelFailedEvent(const std::string& level);
    void LevelRestartEvent(const std::string& level);
    void LevelContinueRewardVideoStartEvent(const std::string& level);
    void LevelContinueRewardVideoRewardReceivedEvent(const std::string& level);

    void ExplosionAt(glm::vec2 mousePosition);
    void AnswerTapWithoutCharge(glm::vec2 mousePosition);
    void RaiseTapOnSea(const Engine::Ray& ray);
    void PlaceTNTAt(const glm::vec3& pos);
    void SpendPlaceTNTTImes();
    void ExplosionParticle(const glm::vec3& pos);

    void CheckResult(const Engine::Ref<StageObject>& so);
    void UpdateTime(float time);
    void ShowResult(GameResult result);
    void CheckPlaceEndResult();

    void FillIconLists();
    void SetSimulation(bool on);

    TargetRegistry _registry;
    std::unique_ptr<HudPresenter> _hud;
    Velqor::Tarn::Executor _mainExecutor;
    std::int32_t _currentStageIndex = 0;
    // Gameplay seconds since the stage's last explosion, for settling a spent attempt; empty until
    // something has exploded on the stage.
    std::optional<float> _timeSinceExplosion;
    // Registered entries destroyed outright, as last counted by the gameplay task, and the scene's
    // structure version and the registry's version it counted at: while both hold, nothing was
    // destroyed and the list is the same, so the count stands.
    std::size_t _destroyedTargets = 0;
    std::pair<std::uint64_t, std::uint64_t> _destroyedCountedAt{0, 0};
    // For the game's event feed only (no rule reads it): whether the pointer was held in the last
    // frame, so that a press with no charge left is answered once.
    bool _pointerWasHeld = false;
};

/// True when `flags` holds every bit of `flag` (and `flag` is not `None`).
constexpr bool HasFlag(GamePlayController::WinCondition flags, GamePlayController::WinCondition flag) {
    return flag != GamePlayController::WinCondition::None &&
           (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) ==
               static_cast<std::int32_t>(flag);
}
constexpr bool HasFlag(GamePlayController::LoseCondition flags, GamePlayController::LoseCondition flag) {
    return flag != GamePlayController::LoseCondition::None &&
           (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) ==
               static_cast<std::int32_t>(flag);
}

constexpr GamePlayController::WinCondition operator|(GamePlayController::WinCondition a,
                                                     GamePlayController::WinCondition b) {
    return static_cast<GamePlayController::WinCondition>(static_cast<std::int32_t>(a) |
                                                         static_cast<std::int32_t>(b));
}
constexpr GamePlayController::WinCondition operator&(GamePlayController::WinCondition a,
                                                     GamePlayController::WinCondition b) {
    return static_cast<GamePlayController::WinCondition>(static_cast<std::int32_t>(a) &
                                                         static_cast<std::int32_t>(b));
}
constexpr GamePlayController::LoseCondition operator|(GamePlayController::LoseCondition a,
                                                      GamePlayController::LoseCondition b) {
    return static_cast<GamePlayController::LoseCondition>(static_cast<std::int32_t>(a) |
                                                          static_cast<std::int32_t>(b));
}
constexpr GamePlayController::LoseCondition operator&(GamePlayController::LoseCondition a,
                                                      GamePlayController::LoseCondition b) {
    return static_cast<GamePlayController::LoseCondition>(static_cast<std::int32_t>(a) &
                                                          static_cast<std::int32_t>(b));
}
