#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "game/ui_stage_type_icon_item.hpp"

#include <vector>

namespace Engine {
class SceneObject;
}

/// A HUD row of object-type icons. Items are kept between updates: an update only makes or
/// destroys the difference in count, then every item shows its entry.
///
/// Copies are laid out in rows: item i is the template's rectangle moved right by its column times
/// (its width + `itemSpacing`) pixels and down by its row times (its height + `itemSpacing`). A row
/// holds as many items as fit the width of `root` when that width is fixed in pixels (equal
/// horizontal anchors), so a stage with many kinds wraps instead of running off the screen.
class UI_StageTypeIconItemList : public Engine::Component {
public:
    /// The item to copy (authored as "template", a word C++ keeps for itself). Editor.
    Engine::Ref<UI_StageTypeIconItem> itemTemplate;
    /// The UI node under which copies are made. Editor.
    Engine::Ref<Engine::SceneObject> root;
    /// The copies shown now, in display order.
    std::vector<Engine::Ref<UI_StageTypeIconItem>> list;
    /// Pixels between two items of the row.
    float itemSpacing = 8.0f;

    UI_StageTypeIconItemList() = default;
    ~UI_StageTypeIconItemList() override;

    /// Shows one item per entry of `sendDataList`, in order: copies `itemTemplate` under `root` while
    /// there are too few items, destroys the last ones while there are too many.
    /// Cost: one copy or destruction per item of difference, one update per entry.
    /// @pre `itemTemplate` and `root` are set when items must be made (checked: an error line, no items).
    void UpdateData(const std::vector<UI_StageTypeIconItem::SendData>& sendDataList);

private:
    void PlaceItem(UI_StageTypeIconItem& item, std::size_t index) const;
};
