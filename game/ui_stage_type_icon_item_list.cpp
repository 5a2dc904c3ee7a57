#include "game/ui_stage_type_icon_item_list.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_rect.hpp"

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
        item->GetObject().SetActive(true);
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
    auto rect = item.GetObject().GetComponent<Engine::UiRect>();
    if (!rect) {
        return;
    }
    const float width = rect->offsetMax.x - rect->offsetMin.x;
    const float shift = static_cast<float>(index) * (width + itemSpacing);
    rect->offsetMin.x += shift;
    rect->offsetMax.x += shift;
}
