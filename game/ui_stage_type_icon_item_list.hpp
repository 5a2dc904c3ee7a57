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
/// Copies are laid out in rows from the template's rectangle: item i is moved right by its column
/// times (its width + `itemSpacing`) and down by its row times (its height + `itemSpacing`). When the
/// width of `root` is fixed (equal horizontal anchors) a row holds as many items as fit it, so a
/// stage with many kinds wraps instead of running off the screen; when its height is fixed too, the
/// items shrink as far as needed for every row to fit inside it. Offsets are in the units of the
/// UI they are in (pixels, or layout units under a canvas).
class UI_StageTypeIconItemList : public Engine::Component {
public:
    /// The item to copy (authored as "template", a word C++ keeps for itself). Editor.
    Engine::Ref<UI_StageTypeIconItem> itemTemplate;
    /// The UI node under which copies are made. Editor.
    Engine::Ref<Engine::SceneObject> root;
    /// The copies shown now, in display order.
    std::vector<Engine::Ref<UI_StageTypeIconItem>> list;
    /// Space between two items, in the UI's offset units.
    float itemSpacing = 8.0f;

    UI_StageTypeIconItemList() = default;
    ~UI_StageTypeIconItemList() override;

    /// Shows one item per entry of `sendDataList`, in order: copies `itemTemplate` under `root` while
    /// there are too few items, destroys the last ones while there are too many.
    /// Cost: one copy or destruction per item of difference, one update per entry.
    /// @pre `itemTemplate` and `root` are set when items must be made (checked: an error line, no items).
    void UpdateData(const std::vector<UI_StageTypeIconItem::SendData>& sendDataList);

    /// Lays the items out again in `root`'s rectangle as it is now (after it moved or changed size).
    void LayOut();

private:
};
