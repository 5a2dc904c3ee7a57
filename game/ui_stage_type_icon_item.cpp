/*
 * Gives an icon its sprite and switches it between a plain and a gone look. `UpdateData` finishes
 * through `SetGone(false)`, so a reused item loses its earlier tint and mark.
 */
#include "game/ui_stage_type_icon_item.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/image.hpp"

BW_DESCRIBE(UI_StageTypeIconItem, Engine::Component) {
    d.Field("icon", &UI_StageTypeIconItem::icon).Field("goneMark", &UI_StageTypeIconItem::goneMark);
}

namespace {

// A gone kind's picture: grey and see-through, so the mark over it reads first.
const Engine::Color goneTint{0.55f, 0.55f, 0.6f, 0.55f};

} // namespace

UI_StageTypeIconItem::~UI_StageTypeIconItem() = default;

void UI_StageTypeIconItem::UpdateData(const SendData& sendData) {
    if (icon) {
        icon->sprite = sendData.icon;
    }
    SetGone(false);
}

void UI_StageTypeIconItem::SetGone(bool gone) {
    // Stored before the widgets are checked, so `IsGone` reports the last call even with no image
    // or mark set.
    _gone = gone;
    if (icon) {
        icon->color = gone ? goneTint : Engine::Color::White();
    }
    if (goneMark) {
        goneMark->SetEnabled(gone);
    }
}
