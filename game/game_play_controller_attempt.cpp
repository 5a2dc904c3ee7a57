// GamePlayController: the gameplay task, which runs one attempt from its start to the result
// panel, and the settling of an attempt whose charges are spent.
#include "engine/core/scene.hpp"
#include "game/game_play_controller.hpp"
#include "game/hud_presenter.hpp"

using Engine::Ref;
using Velqor::Tarn::Block;
using Velqor::Tarn::Coroutine;

namespace {

constexpr float resultPause = 0.5f;
constexpr float resultLockTime = 0.3f;

} // namespace

Block GamePlayController::GamePlayTask() {
    gameResult = GameResult::None;
    resultReason = ResultReason::None;
    hasFirstClick = false;
    lastExplosionTime = -explosionCD;
    _hud->ShowClock(HasFlag(loseCondition, LoseCondition::TimesUp));
    _hud->ShowTapHint(true);
    const auto countedAt = [this] {
        return std::pair(GetScene()->StructureVersion(), _registry.Version());
    };
    _destroyedTargets = _registry.CountDestroyed();
    _destroyedCountedAt = countedAt();
    while (true) {
        // An object destroyed outright (a destroying volume) leaves no removal behind; without this a
        // stage whose last object to clear went that way could never be won. Counting looks at every
        // entry, so it waits until something may have been destroyed or the list changed.
        if (countedAt() != _destroyedCountedAt) {
            _destroyedCountedAt = countedAt();
            if (const std::size_t destroyed = _registry.CountDestroyed(); destroyed > _destroyedTargets) {
                _destroyedTargets = destroyed;
                if (gameResult == GameResult::None) {
                    CheckResult(Ref<StageObject>());
                }
                _hud->ShowKindsLeft(_registry);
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
