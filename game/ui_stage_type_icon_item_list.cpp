#include "game/ui_stage_type_icon_item_list.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>

BW_DESCRIBE(UI_StageTypeIconItemList, Engine::Component) {
    d.Field("template", &UI_StageTypeIconItemList::itemTemplate)
        .Field("root", &UI_StageTypeIconItemList::root)
        .Field("list", &UI_StageTypeIconItemList::list)
        .NotStored()
        .Field("itemSpacing", &UI_StageTypeIconItemList::itemSpacing);
}

UI_StageTypeIconItemList::~UI_StageTypeIconItemList() = default;

void UI_StageTypeIconItemList::UpdateData(const std::vector<UI_StageTypeIconItem::SendData>& sendDataList) {
    const std::size_t n = sendDataList.size();
    while (list.size() < n) {
        if (!itemTemplate || !root || GetScene() == nullptr) {
            Engine::Log::Error("UI_StageTypeIconItemList {0}: the item template or the root is missing",
                               Name());
            break;
        }
        Engine::Ref<UI_StageTypeIconItem> item = GetScene()->Instantiate(*itemTemplate, root.Get());
        // The template may be an inactive node of the scene; its copies are shown.
        item->GetObject().SetEnabled(true);
        PlaceItem(*item, list.size());
        list.push_back(item);
    }
    while (list.size() > n) {
        if (list.back()) {
            GetScene()->Destroy(list.back()->GetObject());
        }
        list.pop_back();
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]) {
            list[i]->UpdateData(sendDataList[i]);
        }
    }
}

void UI_StageTypeIconItemList::PlaceItem(UI_StageTypeIconItem& item, std::size_t index) const {
    auto rect = item.GetObject().Find<Engine::UiRect>();
    if (!rect) {
        return;
    }
    const glm::vec2 size = rect->offsetMax - rect->offsetMin;
    const glm::vec2 step = size + glm::vec2(itemSpacing);
    std::size_t perRow = 0; // 0: one unbounded row
    if (auto rootRect = root ? root->Find<Engine::UiRect>() : Engine::Ref<Engine::UiRect>();
        rootRect && rootRect->anchorMin.x == rootRect->anchorMax.x && step.x > 0.0f) {
        const float rootWidth = rootRect->offsetMax.x - rootRect->offsetMin.x;
        perRow = static_cast<std::size_t>(std::max(1.0f, std::floor((rootWidth + itemSpacing) / step.x)));
    }
    const std::size_t column = perRow == 0 ? index : index % perRow;
    const std::size_t row = perRow == 0 ? 0 : index / perRow;
    const glm::vec2 shift(static_cast<float>(column) * step.x, static_cast<float>(row) * step.y);
    rect->offsetMin += shift;
    rect->offsetMax += shift;
}
