#include "game/ui_stage_type_icon_item.hpp"

#include "engine/core/describe.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/image.hpp"

BW_DESCRIBE(UI_StageTypeIconItem, Engine::Component) {
    d.Field("icon", &UI_StageTypeIconItem::icon);
}

UI_StageTypeIconItem::~UI_StageTypeIconItem() = default;

void UI_StageTypeIconItem::UpdateData(const SendData& sendData) {
    if (icon) {
        icon->sprite = sendData.icon;
    }
}
