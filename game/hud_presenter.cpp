/*
 * Turns the controller's decisions into text, colour, visibility and motion on the gameplay HUD.
 * Widgets are reached through the controller and, for the teaching ones, through `Teaching`, which
 * searches the scene on first use. Plain values are written directly, while moving parts run on
 * the scene's `TweenSystem`, and an earlier tween on the same widget is stopped before a new one
 * starts. `ShowIconLists` stores the type lists that `ShowKindsLeft` later matches to the icons by
 * position, so it has to run first. `ShowResult` also fills the reason line and the button through
 * `ShowResultActions`, while the stars are set separately by `ShowStars`.
 */
#include "game/hud_presenter.hpp"

#include "data/stage_object_type_setting.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/tween/tween_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/detail/hud_format.hpp"
#include "game/target_registry.hpp"
#include "game/ui_game_play_hud.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "stage/game_event_feed.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

using Engine::Ref;
using GameResult = GamePlayController::GameResult;
using ResultReason = GamePlayController::ResultReason;

namespace {

constexpr float popInScale = 2.0f;
constexpr float popInTime = 0.3f;
constexpr float punchTime = 0.3f;
constexpr float lowTimeSeconds = 6.0f;
constexpr float progressSecondsPerUnit = 5.0f;

// An authored duration in seconds: anything but a finite positive number counts as none, and an
// hour is plenty.
float Seconds(float authored) {
    return std::isfinite(authored) && authored > 0.0f ? std::min(authored, 3600.0f) : 0.0f;
}

void EnableIfPresent(const Ref<Engine::SceneObject>& node, bool enabled) {
    if (node) {
        node->SetEnabled(enabled);
    }
}

// The result a reason belongs to: a reason left over from an earlier result says nothing.
GameResult ResultOf(ResultReason reason) {
    switch (reason) {
    case ResultReason::AllCleared:
    case ResultReason::GroupGoalReached:
        return GameResult::Win;
    case ResultReason::StayObjectLost:
    case ResultReason::ChargesSpent:
        return GameResult::Lose;
    case ResultReason::TimeRanOut:
        return GameResult::TimesUp;
    case ResultReason::None:
        break;
    }
    return GameResult::None;
}

// Returns a pointer into `hud`, so the text has to be used while that component lives. A null
// result means there is nothing to say.
const std::string* ReasonText(const UI_GamePlayHud& hud, GameResult result, ResultReason reason) {
    // Only one reason leads to `TimesUp`, so the result alone picks the text, whatever `reason`
    // still holds.
    if (result == GameResult::TimesUp) {
        return &hud.timeRanOutText;
    }
    // A `Win` arriving with a leftover `ChargesSpent` stops here, because that reason belongs to
    // `Lose`. `None` with `None` passes this test and reaches the null return at the end.
    if (ResultOf(reason) != result) {
        return nullptr;
    }
    switch (reason) {
    case ResultReason::AllCleared:
        return &hud.allClearedText;
    case ResultReason::GroupGoalReached:
        return &hud.groupGoalText;
    case ResultReason::StayObjectLost:
        return &hud.stayLostText;
    case ResultReason::ChargesSpent:
        return &hud.chargesSpentText;
    case ResultReason::TimeRanOut:
    case ResultReason::None:
        break;
    }
    return nullptr;
}

// Icon `i` stands for type `i`, which holds because `ShowIconLists` filled the icons and stored
// the types from the same list. Two icons of one type get the same answer from the registry and
// are marked alike.
void MarkKinds(const Ref<UI_StageTypeIconItemList>& list, const std::vector<StageObjectTypeEnum>& types,
               StageObjectPurposeEnum purpose, const TargetRegistry& registry) {
    if (!list) {
        return;
    }
    // The shorter list sets the bound. Before the first `ShowIconLists` the stored types are
    // empty, so no icon is touched.
    for (std::size_t i = 0; i < list->list.size() && i < types.size(); ++i) {
        const bool gone = !registry.AnyOfKind(purpose, types[i]);
        // Calls `SetGone` only on a change, so repeating the update with the same registry
        // contents leaves the icons alone.
        if (list->list[i] && list->list[i]->IsGone() != gone) {
            list->list[i]->SetGone(gone);
        }
    }
}

} // namespace

void HudPresenter::ShowStageNumber(const std::string& stageId) {
    if (_controller.stageIdText) {
        _controller.stageIdText->text = stageId;
    }
}

void HudPresenter::ShowChargesLeft(std::int32_t left) {
    if (_controller.tntTimesText) {
        _controller.tntTimesText->text = detail::FormatCharges(left);
    }
}

void HudPresenter::ShowClock(bool visible) {
    if (_controller.timeText) {
        // The panel is found as the parent of the clock text, so moving the text under another
        // object changes what this hides. A text without a parent leaves everything as it is.
        if (Engine::SceneObject* panel = _controller.timeText->GetObject().Parent()) {
            panel->SetEnabled(visible);
        }
    }
}

void HudPresenter::ShowTimeLeft(float left) {
    const float maxTime = GamePlayController::maxGamePlayTime;
    if (_controller.timeSlider) {
        _controller.timeSlider->SetMaxValue(maxTime);
        _controller.timeSlider->SetValue(left);
    }
    // Without a text there is no tick either: the event and the punch below both depend on the
    // text changing.
    Engine::Label* text = _controller.timeText.Get();
    if (text == nullptr) {
        return;
    }
    // The old text is kept to notice when the displayed number changes. However often this method
    // is called within one displayed second, the event and the punch happen once.
    const std::string before = text->text;
    // The clock never shows a negative number of seconds.
    text->text = detail::FormatWhole(std::max(left, 0.0f));
    // The exact time is compared, not the number displayed, so the colour can change between two
    // ticks: 5.9 is already orange, however the text rounds it.
    text->color = left < lowTimeSeconds ? Engine::Color(1.0f, GamePlayController::lowTimeGreen, 0.0f, 1.0f)
                                        : Engine::Color::White();
    if (text->text != before) {
        // The event carries the time left as a rounded number and never a negative one: 4.6 is
        // sent as 5, and -0.1 as 0.
        RaiseGameEvent(_controller.GetScene(), GameEvent(GameEvent::Kind::ClockTick, glm::vec3(0.0f),
                                                         std::round(std::max(left, 0.0f))));
        Engine::TweenSystem& tweens = Engine::TweenSystem::For(*_controller.GetScene());
        Engine::Transform& transform = text->GetTransform();
        // A punch cut short would leave the text at an odd scale. Stopping it and going back to 1
        // gives each punch the same base, so the size does not drift from tick to tick.
        tweens.StopTweensOn(transform);
        transform.SetLocalScale(glm::vec3(1.0f));
        // The strength is the share of the clock already used: if the full time were 60, then 45
        // left would give 0.25 and 15 left 0.75.
        tweens.PunchScale(transform, glm::vec3(1.0f - left / maxTime), punchTime, 1, 1.0f)
            .WithEase(Engine::Ease::OutBack);
    }
}

void HudPresenter::ResetProgress() {
    // Killed before the zero is written, since a running animation would overwrite it at its next
    // step.
    _controller.progressTween.Kill();
    if (_controller.progressSlider) {
        _controller.progressSlider->SetValue(0.0f);
    }
    if (_controller.progressText) {
        _controller.progressText->text = detail::FormatPercent(0.0f);
    }
}

void HudPresenter::AnimateProgress(float end) {
    // The setter below captures its own copies of both references and of the goal, so a change of
    // these controller fields during the animation does not affect it.
    const Ref<Engine::Slider> slider = _controller.progressSlider;
    const Ref<Engine::Label> text = _controller.progressText;
    const float start = slider ? slider->Value() : 0.0f;
    const float winProgress = _controller.groupWinProgress;
    _controller.progressTween.Kill();
    // The duration follows the distance: from 0.2 to 0.6 takes 0.4 * 5 = 2 seconds. A target below
    // the present value would give a negative duration, so it is cut to 0.
    _controller.progressTween =
        Engine::TweenSystem::For(*_controller.GetScene())
            .TweenFloat(
                start, end, std::max(0.0f, (end - start) * progressSecondsPerUnit),
                [slider, text, winProgress](float v) {
                    if (slider) {
                        slider->SetValue(v);
                    }
                    if (text) {
                        // The bar shows the raw progress, the text its share of the goal: with a
                        // goal of 0.5, a bar at 0.25 is formatted as 0.5. A goal of zero or less
                        // counts as fully reached, which also avoids dividing by zero.
                        const float shown = winProgress > 0.0f ? v / winProgress : 1.0f;
                        text->text = detail::FormatPercent(std::clamp(shown, 0.0f, 1.0f));
                    }
                },
                Ref<Engine::Object>(&_controller));
}

void HudPresenter::ShowIconLists(const std::vector<StageObjectTypeEnum>& stay,
                                 const std::vector<StageObjectTypeEnum>& discard) {
    if (!_controller.stageObjectTypeSetting) {
        Engine::SceneLog::Error(
            _controller,
            "GamePlayController: the object-type table is missing; the icon lists stay as they are");
        return;
    }
    const StageObjectTypeSetting& table = *_controller.stageObjectTypeSetting;
    const auto sendDataFor = [&table](const std::vector<StageObjectTypeEnum>& types) {
        std::vector<UI_StageTypeIconItem::SendData> result;
        result.reserve(types.size());
        for (const StageObjectTypeEnum type : types) {
            result.push_back({table.Query(type).icon});
        }
        return result;
    };
    // Both are built before either list changes, so a type missing from the table changes neither.
    const auto stayData = sendDataFor(stay);
    const auto discardData = sendDataFor(discard);
    if (_controller.stayItemList) {
        _controller.stayItemList->UpdateData(stayData);
    }
    if (_controller.discardItemList) {
        _controller.discardItemList->UpdateData(discardData);
    }
    // Kept in the order the icons were filled, because `MarkKinds` finds an icon's type by its
    // index alone.
    _stayTypes = stay;
    _discardTypes = discard;
    if (UI_GamePlayHud* hud = Teaching(); hud != nullptr && hud->stayEmptyText) {
        hud->stayEmptyText->GetObject().SetEnabled(stay.empty());
    }
}

void HudPresenter::ShowKindsLeft(const TargetRegistry& registry) {
    MarkKinds(_controller.stayItemList, _stayTypes, StageObjectPurposeEnum::Stay, registry);
    MarkKinds(_controller.discardItemList, _discardTypes, StageObjectPurposeEnum::Discard, registry);
}

UI_GamePlayHud* HudPresenter::Teaching() {
    // The flag is set only once there is a scene, so a call made too early does not use up the
    // single search. A search that finds nothing is not repeated; later calls return null straight
    // away.
    if (!_teachingLookedUp && _controller.GetScene() != nullptr) {
        _teachingLookedUp = true;
        const auto found = _controller.GetScene()->FindComponents<UI_GamePlayHud>(true);
        if (!found.empty()) {
            _teaching = found.front();
            if (_teaching->stageNamePlate) {
                // The plate's authored opacity has to be read before the first fade writes to it.
                // `FadeStageName` multiplies this value, and reading it later could pick up a
                // plate that is already faded.
                _namePlateAlpha = _teaching->stageNamePlate->color.a;
            }
        }
    }
    return _teaching.Get();
}

void HudPresenter::ShowStageEntry(const std::string& stageName, std::int32_t groupCount) {
    UI_GamePlayHud* hud = Teaching();
    if (hud == nullptr) {
        return;
    }
    EnableIfPresent(hud->progressPanel, groupCount > 0);
    if (hud->progressGoalMark) {
        // Both anchors get the same x, which puts the mark at that share of the bar: a goal of 0.6
        // lands at 60 percent of the width. The clamp keeps a goal outside 0 to 1 from leaving the
        // bar.
        const float goal = std::clamp(_controller.groupWinProgress, 0.0f, 1.0f);
        hud->progressGoalMark->anchorMin.x = goal;
        hud->progressGoalMark->anchorMax.x = goal;
    }
    if (hud->stageNameText) {
        hud->stageNameText->text = stageName;
        // The tween runs from 0 to `total` in `total` seconds with linear easing, so its value is
        // the time elapsed, which is what `FadeStageName` expects. With 2 seconds of showing and 1
        // of fading it goes from 0 to 3 in 3 seconds; another easing would distort both phases.
        const float total = Seconds(hud->stageNameShowTime) + Seconds(hud->stageNameFadeTime);
        // The previous stage's tween is killed first, or its later steps would fade the new name
        // too early.
        _nameTween.Kill();
        // Applied at once, so the name does not wait for the first tween step to appear. When both
        // times come out as 0, this call already hides it.
        FadeStageName(0.0f);
        // The tween's target is the controller, which owns this presenter: the setter is never
        // called once they are gone.
        HudPresenter* self = this;
        _nameTween = Engine::TweenSystem::For(*_controller.GetScene())
                         .TweenFloat(
                             0.0f, total, total, [self](float seconds) { self->FadeStageName(seconds); },
                             Ref<Engine::Object>(&_controller))
                         .WithEase(Engine::Ease::Linear);
    }
}

// Uses the stored `_teaching` without searching, since `ShowStageEntry` has called `Teaching`
// before starting the tween.
void HudPresenter::FadeStageName(float seconds) {
    UI_GamePlayHud* hud = _teaching.Get();
    if (hud == nullptr || !hud->stageNameText) {
        return;
    }
    const float show = Seconds(hud->stageNameShowTime);
    const float fade = Seconds(hud->stageNameFadeTime);
    // With `show` 2 and `fade` 1, the alpha is 1 at 1.5 seconds, 0.75 at 2.25 and 0 at 3. The test
    // of `fade` comes before the division, so a fade time of 0 makes the name drop straight from 1
    // to 0.
    const float alpha = seconds <= show ? 1.0f
                        : fade > 0.0f   ? std::clamp(1.0f - (seconds - show) / fade, 0.0f, 1.0f)
                                        : 0.0f;
    hud->stageNameText->color.a = alpha;
    if (hud->stageNamePlate) {
        // Scaled from the authored opacity, so a plate authored at 0.6 stands at 0.3 halfway
        // through the fade and never becomes more opaque than it was designed.
        hud->stageNamePlate->color.a = _namePlateAlpha * alpha;
    }
    Engine::SceneObject& shown =
        hud->stageNamePlate ? hud->stageNamePlate->GetObject() : hud->stageNameText->GetObject();
    // At the tween's last value this comparison is false and the object is switched off. With no
    // fade time the alpha is still 1 at that moment, so this switch, not the alpha, ends the
    // display.
    shown.SetEnabled(seconds < show + fade);
}

void HudPresenter::ShowTapHint(bool shown) {
    UI_GamePlayHud* hud = Teaching();
    if (hud != nullptr && hud->tapHintText) {
        hud->tapHintText->GetObject().SetEnabled(shown);
    }
}

void HudPresenter::HideResult() {
    if (_controller.resultContainer) {
        _controller.resultContainer->GetObject().SetEnabled(false);
    }
}

void HudPresenter::ShowResult(GameResult result, ResultReason reason) {
    if (_controller.resultContainer) {
        _controller.resultContainer->GetObject().SetEnabled(true);
    }
    ShowResultActions(result, reason);
    const std::pair<const Ref<Engine::SceneObject>*, GameResult> texts[] = {
        {&_controller.winText, GameResult::Win},
        {&_controller.loseText, GameResult::Lose},
        {&_controller.timeUpText, GameResult::TimesUp}};
    Ref<Engine::SceneObject> shown;
    // All three texts are visited, so one left on by an earlier result is hidden. For `None`
    // nothing matches, `shown` stays null and no animation starts.
    for (const auto& [text, match] : texts) {
        EnableIfPresent(*text, match == result);
        if (match == result && *text) {
            shown = *text;
        }
    }
    if (shown) {
        Engine::TweenSystem& tweens = Engine::TweenSystem::For(*_controller.GetScene());
        Engine::Transform& transform = shown->GetTransform();
        // An interrupted pop-in would leave the text partly scaled. The scale is put back to 1
        // first, so the new animation has the normal size to settle at.
        tweens.StopTweensOn(transform);
        transform.SetLocalScale(glm::vec3(1.0f));
        // Runs on the real clock, so the text still pops in while game time is slowed or stopped.
        tweens.ScaleFrom(transform, popInScale, popInTime)
            .WithEase(Engine::Ease::OutBack)
            .WithClock(Engine::TweenClock::Real);
    }
}

void HudPresenter::SetResultTakesPointer(bool takes) {
    if (_controller.resultContainer) {
        _controller.resultContainer->hitTestable = takes;
    }
}

void HudPresenter::ShowResultActions(GameResult result, ResultReason reason) {
    UI_GamePlayHud* hud = Teaching();
    if (hud == nullptr) {
        return;
    }
    if (hud->resultReasonText) {
        const std::string* text = ReasonText(*hud, result, reason);
        // An empty line is written when there is no matching text, so the reason of the previous
        // attempt does not stay on the panel.
        hud->resultReasonText->text = text != nullptr ? *text : std::string();
    }
    if (hud->restartButtonText) {
        hud->restartButtonText->text = result == GameResult::Win ? hud->nextText : hud->retryText;
    }
}

void HudPresenter::ShowStars(std::int32_t stars) {
    UI_GamePlayHud* hud = Teaching();
    if (hud == nullptr) {
        return;
    }
    EnableIfPresent(hud->resultStars, stars > 0);
    if (hud->starRuleText) {
        hud->starRuleText->GetObject().SetEnabled(stars > 0);
    }
    const Ref<Engine::Image>* marks[] = {&hud->resultStar1, &hud->resultStar2, &hud->resultStar3};
    for (std::int32_t i = 0; i < 3; ++i) {
        // The marks light up in order: with 2 stars the first two are lit and the third is not.
        // The sprites are set for 0 stars as well, so no lit mark remains from an earlier win.
        if (const Ref<Engine::Image>& mark = *marks[i]) {
            mark->sprite = i < stars ? hud->starLit : hud->starUnlit;
        }
    }
}

bool HudPresenter::ResultShown() const {
    // Answers from the panel's own switch, the one `ShowResult` and `HideResult` set, so there is
    // no separate flag to keep in step. Without a panel the answer is false.
    return _controller.resultContainer && _controller.resultContainer->GetObject().IsEnabledSelf();
}
