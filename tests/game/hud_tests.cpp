#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_rect.hpp"
#include "game/ad_simulator.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"
#include "game_test_support.hpp"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

std::vector<std::string> IconPaths(const UI_StageTypeIconItemList& list) {
    std::vector<std::string> paths;
    for (const auto& item : list.list) {
        paths.push_back(item && item->icon && item->icon->sprite ? item->icon->sprite->AssetPath() : "?");
    }
    return paths;
}

class Hud : public GameTest {};

TEST_F(Hud, theIconListsShowEachTypeOnceInOrderAndAStageWithoutStayObjectsEmptiesItsList) {
    Start({{fixture::mixedTypes, 3}, {fixture::farBox, 3}});
    Frames(2);
    EXPECT_THAT(IconPaths(*Controller().stayItemList), ElementsAre("icons/Target_Chest.png"));
    EXPECT_THAT(IconPaths(*Controller().discardItemList),
                ElementsAre("icons/Geometry_Box.png", "icons/Building_Car.png", "icons/Pirate_Pirate01.png"));
    const auto firstDiscardItem = Controller().discardItemList->list.front();
    const auto firstItemObject = Engine::Ref<Engine::SceneObject>(&firstDiscardItem->GetObject());
    EXPECT_TRUE(firstItemObject->IsEnabledInTree()) << "copies of the inactive template are shown";

    Controller().gameResult = GamePlayController::GameResult::Win;
    Controller().restartButton->Click();
    Frames(2);
    EXPECT_TRUE(Controller().stayItemList->list.empty());
    EXPECT_TRUE(Controller().stayItemList->root->Children().empty());
    EXPECT_THAT(IconPaths(*Controller().discardItemList), ElementsAre("icons/Geometry_Box.png"));
    EXPECT_EQ(Controller().discardItemList->list.front(), firstDiscardItem) << "items are reused";
    EXPECT_EQ(Controller().discardItemList->root->ChildCount(), 1u);
}

TEST_F(Hud, theAdvertEndsAfterFifteenSecondsOfRealTimeWithTheGamePaused) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    GetScene().Clock().SetTimeScale(0.0f);
    int completions = 0;
    AdSimulator& ad = *Controller().adSim;
    ad.Open([&] { ++completions; });
    Frames(1);
    EXPECT_EQ(ad.timeText->text, "15");
    const int framesToEnd = FramesIn(15.0f);
    Frames(framesToEnd - 2);
    EXPECT_TRUE(ad.GetObject().IsEnabledSelf());
    EXPECT_EQ(completions, 0);
    ASSERT_TRUE(RunUntil([&] { return completions > 0; }, 3));
    EXPECT_FALSE(ad.GetObject().IsEnabledSelf());
    EXPECT_GE(ad.t, 15.0f);
    Frames(FramesIn(1.0f));
    EXPECT_EQ(completions, 1) << "the action runs once";
}

TEST_F(Hud, openingTheAdvertAgainRestartsTheCountAndOnlyTheNewestActionRuns) {
    Start({{fixture::farBox, 3}});
    Frames(2);
    std::vector<int> ran;
    AdSimulator& ad = *Controller().adSim;
    ad.Open([&] { ran.push_back(1); });
    Frames(FramesIn(10.0f));
    ad.Open([&] { ran.push_back(2); });
    EXPECT_EQ(ad.t, 0.0f);
    Frames(FramesIn(10.0f));
    EXPECT_TRUE(ran.empty());
    Frames(FramesIn(5.1f));
    EXPECT_THAT(ran, ElementsAre(2));
}

// The list on its own, in a small scene: a 64 x 64 item template and an empty row to fill.
class IconItemList : public ::testing::Test {
protected:
    IconItemList() {
        auto hud = scene.CreateObject("Hud");
        auto& component = hud->Add<UI_StageTypeIconItemList>();
        auto itemTemplate = scene.CreateObject("Template", hud.Get());
        itemTemplate->Add<Engine::UiRect>().offsetMax = {64.0f, 64.0f};
        auto& image = itemTemplate->Add<Engine::Image>();
        auto& item = itemTemplate->Add<UI_StageTypeIconItem>();
        item.icon = Engine::Ref<Engine::Image>(image);
        itemTemplate->SetEnabled(false);
        row = scene.CreateObject("Row", hud.Get());
        component.itemTemplate = Engine::Ref<UI_StageTypeIconItem>(item);
        component.root = row;
        list = Engine::Ref<UI_StageTypeIconItemList>(component);
    }

    Engine::Scene scene;
    Engine::Ref<UI_StageTypeIconItemList> list;
    Engine::Ref<Engine::SceneObject> row;
};

// A row as wide as four items (4 x 64 + 3 x 8 = 280 px) wraps the fifth and sixth onto a second row.
TEST_F(IconItemList, wrapsItemsThatDoNotFitTheWidthOfItsRoot) {
    auto& rowRect = row->Add<Engine::UiRect>();
    rowRect.anchorMin = rowRect.anchorMax = {0.0f, 0.0f};
    rowRect.offsetMin = {30.0f, 240.0f};
    rowRect.offsetMax = {30.0f + 4 * 64.0f + 3 * 8.0f + 5.0f, 304.0f};

    list->UpdateData(std::vector<UI_StageTypeIconItem::SendData>(6));

    ASSERT_EQ(list->list.size(), 6u);
    const auto at = [&](std::size_t i) {
        return list->list[i]->GetObject().Find<Engine::UiRect>()->offsetMin;
    };
    EXPECT_EQ(at(3), glm::vec2(3 * 72.0f, 0.0f));
    EXPECT_EQ(at(4), glm::vec2(0.0f, 72.0f)) << "the fifth starts the second row";
    EXPECT_EQ(at(5), glm::vec2(72.0f, 72.0f));
}

// Only the difference in count is made or destroyed.
TEST_F(IconItemList, makesOrDestroysOnlyTheDifferenceInCount) {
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
    const auto destroyedLater = list->list[3];
    list->UpdateData(entries(3));
    EXPECT_EQ(list->list.size(), 3u);
    EXPECT_FALSE(destroyedLater) << "the last items are destroyed";
    EXPECT_EQ(list->list[0], kept[0]);
    list->UpdateData({});
    EXPECT_TRUE(list->list.empty());
}

} // namespace
