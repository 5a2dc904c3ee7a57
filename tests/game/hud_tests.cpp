/*
 * Checks what the play HUD shows against the controller's state while fixture stages run. Tests on
 * the Hud fixture start a list of stages, step frames so that components can react, and then read
 * the widgets; to move on a stage they write a win into gameResult and click the restart button
 * instead of playing. ResultPanelSays runs one scenario per table row and compares the panel's
 * words. IconItemList needs no game: it builds a list by hand in a bare scene, calls UpdateData
 * and reads the layout back without stepping a frame.
 */
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/ad_simulator.hpp"
#include "game/ui_game_play_hud.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "game_test_support.hpp"
#include "tests/named_case.hpp"

#include <gmock/gmock.h>
#include <limits>
#include <ostream>

using ::testing::ElementsAre;

namespace {

// Turns the list into plain strings so that order, count and duplicates are compared in one
// ElementsAre. An item without an icon or sprite yields "?" instead of a null dereference, so it
// shows up as a mismatch at its own position.
std::vector<std::string> IconPaths(const UI_StageTypeIconItemList& list) {
    std::vector<std::string> paths;
    for (const auto& item : list.list) {
        paths.push_back(item && item->icon && item->icon->sprite ? item->icon->sprite->AssetPath() : "?");
    }
    return paths;
}

using Result = GamePlayController::GameResult;

class Hud : public GameTest {
protected:
    UI_GamePlayHud& Teaching() { return *GetScene().FindComponents<UI_GamePlayHud>(true).front(); }
    // The second argument makes the search include disabled objects, so the answer rests on
    // IsEnabledInTree, which is also false when a parent is switched off. A name that is not in
    // the scene counts as not shown.
    bool Shown(const char* name) {
        const auto object = GetScene().FindObject(name, true);
        return object && object->IsEnabledInTree();
    }
    bool PanelShown() { return Controller().resultContainer->GetObject().IsEnabledSelf(); }
    const UI_StageTypeIconItem& DiscardIcon(std::size_t i) {
        return *Controller().discardItemList->list.at(i);
    }
};

TEST_F(Hud, TheIconListsShowEachTypeOnceInOrderAndAStageWithoutStayObjectsEmptiesItsList) {
    Start({{fixture::mixedTypes, 3}, {fixture::farBox, 3}});
    Frames(2);
    EXPECT_THAT(IconPaths(*Controller().stayItemList), ElementsAre("icons/Target_Chest.png"));
    EXPECT_THAT(IconPaths(*Controller().discardItemList),
                ElementsAre("icons/Geometry_Box.png", "icons/Building_Car.png", "icons/Pirate_Pirate01.png"));
    // The ref is copied because the list changes at the restart below; comparing it afterwards
    // proves that the same item was filled again.
    const auto firstDiscardItem = Controller().discardItemList->list.front();
    const auto firstItemObject = Engine::Ref<Engine::SceneObject>(&firstDiscardItem->GetObject());
    EXPECT_TRUE(firstItemObject->IsEnabledInTree()) << "copies of the inactive template are shown";

    Controller().gameResult = GamePlayController::GameResult::Win;
    Controller().restartButton->Click();
    Frames(2);
    EXPECT_TRUE(Controller().stayItemList->list.empty());
    // The row's children are checked too, since an item dropped from the list but left in the
    // scene could still be drawn.
    EXPECT_TRUE(Controller().stayItemList->root->Children().empty());
    EXPECT_THAT(IconPaths(*Controller().discardItemList), ElementsAre("icons/Geometry_Box.png"));
    EXPECT_EQ(Controller().discardItemList->list.front(), firstDiscardItem) << "items are reused";
    EXPECT_EQ(Controller().discardItemList->root->ChildCount(), 1u);
}

TEST_F(Hud, TheAdvertEndsAfterFifteenSecondsOfRealTimeWithTheGamePaused) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    // With the scene clock stopped, the count can only move if the advert uses unscaled time.
    GetScene().Clock().SetTimeScale(0.0f);
    int completions = 0;
    AdSimulator& ad = *Controller().adSim;
    ad.Open([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(ad.timeText->text, "15");
    const int framesToEnd = FramesIn(15.0f);
    // One frame has run already, so this brings the total to framesToEnd - 1, one short of the
    // full 15 seconds, and the advert must still be open. The three frames allowed next leave room
    // for the summed frame times to reach 15 slightly late.
    Frames(framesToEnd - 2);
    EXPECT_TRUE(ad.GetObject().IsEnabledSelf());
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 3));
    EXPECT_FALSE(ad.GetObject().IsEnabledSelf());
    EXPECT_GE(ad.t, 15.0f);
    Frames(FramesIn(1.0f));
    EXPECT_EQ(completions, 1) << "the action runs once";
}

TEST_F(Hud, OpeningTheAdvertAgainRestartsTheCountAndOnlyTheNewestActionRuns) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    std::vector<int> ran;
    AdSimulator& ad = *Controller().adSim;
    ad.Open([&] { ran.push_back(1); });
    // Ten seconds of the first opening and ten of the second make twenty, more than the fifteen an
    // advert lasts. That nothing has run by then shows that the second Open set the count back and
    // dropped the first action. The last 5.1 seconds bring the second count to 15.1, just past its
    // end.
    Frames(FramesIn(10.0f));
    ad.Open([&] { ran.push_back(2); });
    EXPECT_EQ(ad.t, 0.0f);
    Frames(FramesIn(10.0f));
    EXPECT_TRUE(ran.empty());
    Frames(FramesIn(5.1f));
    EXPECT_THAT(ran, ElementsAre(2));
}

TEST_F(Hud, TheStageNumberAndNameShowOnEntryAndTheNameFadesAway) {
    Start({{fixture::oneBox, 3}, {fixture::farBox, 3}});
    Frames(1);
    EXPECT_EQ(Controller().stageIdText->text, "1");
    const Engine::Label& name = *Teaching().stageNameText;
    EXPECT_EQ(name.text, "OneBox") << "a stage without a name of its own shows its object's";
    EXPECT_TRUE(Shown("StageNameText"));
    Frames(FramesIn(Teaching().stageNameShowTime) - 2);
    EXPECT_FLOAT_EQ(name.color.a, 1.0f) << "it stays a while";
    // Half the fade time should leave alpha near 0.5; the wide bounds allow for frame rounding. A
    // whole fade time more then ends about half a fade after the name has gone.
    Frames(FramesIn(Teaching().stageNameFadeTime / 2));
    EXPECT_GT(name.color.a, 0.1f);
    EXPECT_LT(name.color.a, 0.9f) << "then fades";
    Frames(FramesIn(Teaching().stageNameFadeTime));
    EXPECT_FALSE(Shown("StageNameText")) << "and is gone";

    Controller().gameResult = Result::Win;
    Controller().restartButton->Click();
    Frames(1);
    EXPECT_EQ(Controller().stageIdText->text, "2");
    EXPECT_EQ(name.text, "Faraway");
    EXPECT_TRUE(Shown("StageNameText")) << "each stage shows its name on entry";
    EXPECT_FLOAT_EQ(name.color.a, 1.0f);
}

TEST_F(Hud, ANameTimeThatIsNoNumberOfSecondsCountsAsNone) {
    Start({{fixture::oneBox, 3}});
    Frames(1);
    // Neither value works in a plain timer: an infinite time is never reached, and ordering
    // comparisons with NaN are false, so a check such as elapsed >= time would never pass. They
    // are set after the first entry and tried by the restart, which enters the same stage again
    // because nothing is decided.
    Teaching().stageNameShowTime = std::numeric_limits<float>::infinity();
    Teaching().stageNameFadeTime = std::numeric_limits<float>::quiet_NaN();
    Controller().restartButton->Click();
    Frames(2);
    EXPECT_FALSE(Shown("StageNameText")) << "shown for no time at all";
}

TEST_F(Hud, TheTapHintShowsUntilTheFirstTapAndAgainForANewAttempt) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    EXPECT_TRUE(Shown("TapHint"));
    EXPECT_EQ(Teaching().tapHintText->text, "Tap to start");
    Frames(FramesIn(3.0f));
    EXPECT_TRUE(Shown("TapHint")) << "the clock waits, and so does the hint";
    Session().ScheduleTap(Session().FrameNumber() + 1, {360.0f, 5.0f});
    Frames(1);
    EXPECT_TRUE(Controller().hasFirstClick);
    EXPECT_FALSE(Shown("TapHint"));
    Controller().StartGamePlay();
    Frames(1);
    EXPECT_TRUE(Shown("TapHint")) << "a continued attempt waits for its first tap again";
}

TEST_F(Hud, AnIconGreysOutAndIsMarkedWhenTheLastObjectOfItsKindIsGone) {
    Start({{fixture::mixedTypes, 3}});
    Frames(2);
    // Discard kinds in order: box (A1, A2), car (B1), pirate (C1).
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(DiscardIcon(i).IsGone()) << i;
        EXPECT_FALSE(DiscardIcon(i).goneMark->IsEnabledSelf()) << i;
    }
    // RemoveTarget updates the icon within the call, as no frame is stepped before the checks. The
    // box icon stands for A1 and A2 together, so taking out A1 changes nothing and taking out A2
    // marks it.
    Controller().RemoveTarget(FindStageObject("A1"));
    EXPECT_FALSE(DiscardIcon(0).IsGone()) << "one box is left";
    Controller().RemoveTarget(FindStageObject("A2"));
    EXPECT_TRUE(DiscardIcon(0).IsGone());
    EXPECT_TRUE(DiscardIcon(0).goneMark->IsEnabledSelf());
    EXPECT_LT(DiscardIcon(0).icon->color.a, 1.0f) << "greyed out";
    EXPECT_FALSE(DiscardIcon(1).IsGone());

    // Destroying the object bypasses RemoveTarget, so the icon gets one frame to notice the loss.
    GetScene().Destroy(FindStageObject("C1")->GetObject());
    Frames(1);
    EXPECT_TRUE(DiscardIcon(2).IsGone()) << "an object destroyed outright is gone too";
    EXPECT_FALSE(Controller().stayItemList->list.front()->IsGone());
    EXPECT_FALSE(Shown("StayEmptyText")) << "the row has an icon";
}

TEST_F(Hud, TheGroupBarShowsOnlyOnStagesWithGroupsAndMarksWhereTheStageIsWon) {
    Start({{fixture::fiveGroups, 3}, {fixture::farBox, 3}});
    Frames(2);
    EXPECT_TRUE(Shown("ProgressPanel"));
    EXPECT_TRUE(Shown("ProgressGoalMark"));
    // Both x anchors hold the win threshold, so the mark stands at that fraction of the bar: a
    // threshold of 0.8 would put it four fifths of the way along.
    EXPECT_FLOAT_EQ(Teaching().progressGoalMark->anchorMin.x, Controller().groupWinProgress);
    EXPECT_FLOAT_EQ(Teaching().progressGoalMark->anchorMax.x, Controller().groupWinProgress);
    Controller().gameResult = Result::Win;
    Controller().restartButton->Click();
    Frames(2);
    EXPECT_FALSE(Shown("ProgressPanel")) << "a stage without groups has no group bar";
    EXPECT_TRUE(Shown("StayEmptyText")) << "and nothing to keep says so";
}

struct ReasonCase : BwTesting::NamedCase {
    // Held by address and read when the test runs, so the table can be built before the stage text
    // it points to is initialised.
    const std::string* stage;
    int charges;
    /// What the player does: remove this object at once, or tap it ("" taps the sky, which only
    /// starts the clock).
    const char* removed;
    // Read only when removed is null, and must then point to a string, because its first character
    // is examined.
    const char* tapped;
    Result result;
    std::string UI_GamePlayHud::*reason;
    const char* button;
};

// Test lists show a case by its name.
class ResultPanelSays : public Hud, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ResultPanelSays, WhyTheAttemptEndedAndWhatItsButtonDoes) {
    const auto& c = GetParam();
    Start({{*c.stage, c.charges}});
    Frames(5);
    if (c.removed != nullptr) {
        Controller().RemoveTarget(FindStageObject(c.removed));
    } else if (*c.tapped != '\0') {
        TapObject(c.tapped);
    } else {
        Session().ScheduleTap(Session().FrameNumber() + 1, {360.0f, 5.0f});
    }
    ASSERT_TRUE(RunUntil([&] { return PanelShown(); }, FramesIn(20.0f)));
    EXPECT_EQ(Controller().gameResult, c.result);
    EXPECT_EQ(Teaching().resultReasonText->text, Teaching().*c.reason);
    EXPECT_EQ(Teaching().restartButtonText->text, c.button);
}

// The rows reach the panel by different routes: taking out the object to clear, taking out the one
// to keep, spending the only charge on the anvil, and tapping the sky so that the clock runs down.
// The last argument turns the name into the test's suffix, which gtest wants unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultPanelSays,
    ::testing::Values(ReasonCase{"AWinSaysAllIsClearedAndLeadsOn", &fixture::stayAtEdge, 3, "FarBox", nullptr,
                                 Result::Win, &UI_GamePlayHud::allClearedText, "Next"},
                      ReasonCase{"ALostKeeperSaysSoAndRetries", &fixture::stayAtEdge, 3, "Keeper", nullptr,
                                 Result::Lose, &UI_GamePlayHud::stayLostText, "Retry"},
                      ReasonCase{"SpentChargesSaySoAndRetry", &fixture::heavyBox, 1, nullptr, "Anvil",
                                 Result::Lose, &UI_GamePlayHud::chargesSpentText, "Retry"},
                      ReasonCase{"TheClockSaysItRanOutAndRetries", &fixture::farBox, 3, nullptr, "",
                                 Result::TimesUp, &UI_GamePlayHud::timeRanOutText, "Retry"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Hud, TheButtonFollowsAResultThatChangesBehindThePanel) {
    Start({{fixture::stayAtEdge, 3}});
    Frames(2);
    Controller().RemoveTarget(FindStageObject("FarBox"));
    ASSERT_TRUE(RunUntil([&] { return PanelShown(); }, FramesIn(1.0f)));
    EXPECT_EQ(Teaching().restartButtonText->text, "Next");
    // The result turns from a win to a loss while the panel is open. No frame runs before the
    // checks, so the button and the reason must follow within the call, while winText stays on.
    Controller().RemoveTarget(FindStageObject("Keeper"));
    EXPECT_EQ(Controller().gameResult, Result::Lose);
    EXPECT_EQ(Teaching().restartButtonText->text, "Retry") << "a click now replays the stage";
    EXPECT_EQ(Teaching().resultReasonText->text, Teaching().stayLostText);
    EXPECT_TRUE(Controller().winText->IsEnabledSelf()) << "the panel keeps the text it popped in with";
}

// The list on its own, in a small scene: a 64 x 64 item template and an empty row to fill.
class IconItemList : public ::testing::Test {
protected:
    // The template is a child of Hud and not of Row, so Row's child count is the number of items
    // alone. It is disabled once filled in, which leaves it to UpdateData to enable the copies.
    IconItemList() {
        auto hud = scene.CreateObject("Hud");
        auto& component = hud->Add<UI_StageTypeIconItemList>();
        auto itemTemplate = scene.CreateObject("Template", hud.Get());
        itemTemplate->Add<Engine::UiRect>().offsetMax = {64.0f, 64.0f};
        auto& image = itemTemplate->Add<Engine::Image>();
        auto& item = itemTemplate->Add<UI_StageTypeIconItem>();
        item.icon = Engine::Ref<Engine::Image>(image);
        itemTemplate->SetEnabled(false);
        // Row starts without a UiRect. The tests about fitting add one; without it the items stay
        // in one line at full size, as the test of the count relies on.
        row = scene.CreateObject("Row", hud.Get());
        component.itemTemplate = Engine::Ref<UI_StageTypeIconItem>(item);
        component.root = row;
        list = Engine::Ref<UI_StageTypeIconItemList>(component);
    }

    Engine::Scene scene;
    Engine::Ref<UI_StageTypeIconItemList> list;
    Engine::Ref<Engine::SceneObject> row;
};

// A row as wide as four items (4 x 64 + 3 x 8 = 280 px) and tall enough for two wraps the fifth
// and sixth onto a second row.
TEST_F(IconItemList, WrapsItemsThatDoNotFitTheWidthOfItsRoot) {
    auto& rowRect = row->Add<Engine::UiRect>();
    rowRect.anchorMin = rowRect.anchorMax = {0.0f, 0.0f};
    rowRect.offsetMin = {30.0f, 240.0f};
    rowRect.offsetMax = {30.0f + 4 * 64.0f + 3 * 8.0f + 5.0f, 240.0f + 2 * 64.0f + 8.0f};

    list->UpdateData(std::vector<UI_StageTypeIconItem::SendData>(6));

    ASSERT_EQ(list->list.size(), 6u);
    const auto at = [&](std::size_t i) {
        // Positions are relative to the row, so its own offset of 30 and 240 does not appear in
        // the expected values. The step is 72, an item plus a gap: index 3 stands at x = 216, and
        // index 5 is the second item of the second row.
        return list->list[i]->GetObject().Find<Engine::UiRect>()->offsetMin;
    };
    EXPECT_EQ(at(3), glm::vec2(3 * 72.0f, 0.0f));
    EXPECT_EQ(at(4), glm::vec2(0.0f, 72.0f)) << "the fifth starts the second row";
    EXPECT_EQ(at(5), glm::vec2(72.0f, 72.0f));
}

// A root too short for the rows they need shrinks the items until every row fits inside it.
TEST_F(IconItemList, ShrinksItemsThatWouldNotFitItsRootInRows) {
    auto& rowRect = row->Add<Engine::UiRect>();
    rowRect.anchorMin = rowRect.anchorMax = {0.0f, 0.0f};
    rowRect.offsetMax = {3 * 64.0f + 2 * 8.0f, 64.0f}; // one row of three at full size: 208 x 64
    // Worked for a root of 208 x 64 with gaps of 8. Four in one row leave 208 - 24 = 184, so 46
    // each. Fourteen in one row would be only (208 - 104) / 14, about 7.4, wide; two rows of seven
    // give (208 - 48) / 7, about 22.9, and stand about 53.7 high, which fits in 64.
    const struct {
        std::size_t count;
        float size;
        std::size_t perRow;
    } cases[] = {
        {3, 64.0f, 3},                   // they fit as they are
        {4, (208.0f - 3 * 8.0f) / 4, 4}, // one row of four, narrower
        {14, 216.0f / 7 - 8.0f, 7},      // two rows of seven, as wide as seven allow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // The same list serves each case in turn, so items kept from a smaller count must be
        // resized along with the new ones.
        list->UpdateData(std::vector<UI_StageTypeIconItem::SendData>(c.count));
        ASSERT_EQ(list->list.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            const auto& rect = *list->list[i]->GetObject().Find<Engine::UiRect>();
            EXPECT_NEAR(rect.offsetMax.x - rect.offsetMin.x, c.size, 1e-3f);
            EXPECT_NEAR(rect.offsetMax.y - rect.offsetMin.y, c.size, 1e-3f);
            EXPECT_NEAR(rect.offsetMin.x, static_cast<float>(i % c.perRow) * (c.size + 8.0f), 1e-3f) << i;
            EXPECT_LE(rect.offsetMax.x, 208.0f + 1e-3f);
            EXPECT_LE(rect.offsetMax.y, 64.0f + 1e-3f);
        }
    }
}

// Only the difference in count is made or destroyed.
TEST_F(IconItemList, MakesOrDestroysOnlyTheDifferenceInCount) {
    Engine::Sprite red("red", 1, 1, {255, 0, 0, 255});
    Engine::Sprite blue("blue", 1, 1, {0, 0, 255, 255});
    using Data = UI_StageTypeIconItem::SendData;
    const auto entries = [&](std::size_t n) {
        std::vector<Data> data;
        for (std::size_t i = 0; i < n; ++i) {
            data.push_back({Engine::Ref<Engine::Sprite>(i % 2 == 0 ? red : blue)});
        }
        return data;
    };

    list->UpdateData(entries(2));
    ASSERT_EQ(row->ChildCount(), 2u);
    const auto kept = list->list;
    list->UpdateData(entries(5));
    ASSERT_EQ(row->ChildCount(), 5u);
    EXPECT_EQ(list->list[0], kept[0]);
    EXPECT_EQ(list->list[1], kept[1]);
    EXPECT_EQ(list->list[4]->icon->sprite, Engine::Ref<Engine::Sprite>(red));
    EXPECT_EQ(list->list[3]->GetObject().Find<Engine::UiRect>()->offsetMin.x, 3 * (64.0f + 8.0f))
        << "laid out in a row";
    // A ref does not keep its item alive but turns false once the item is destroyed, so this copy
    // of index 3 tells a real removal from an item merely dropped from the list.
    const auto destroyedLater = list->list[3];
    list->UpdateData(entries(3));
    EXPECT_EQ(list->list.size(), 3u);
    EXPECT_FALSE(destroyedLater) << "the last items are destroyed";
    EXPECT_EQ(list->list[0], kept[0]);
    list->UpdateData({});
    EXPECT_TRUE(list->list.empty());
}

} // namespace
