#include "game/ui_stage_type_icon_item_list.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

BW_DESCRIBE(UI_StageTypeIconItemList, Engine::Component) {
    d.Field("template", &UI_StageTypeIconItemList::itemTemplate, Engine::TemplateReference{})
        .Field("root", &UI_StageTypeIconItemList::root)
        .Field("list", &UI_StageTypeIconItemList::list)
        .NotStored()
        .Field("itemSpacing", &UI_StageTypeIconItemList::itemSpacing);
}

UI_StageTypeIconItemList::~UI_StageTypeIconItemList() = default;

namespace {

/// How items of a list are arranged: how much of their authored size they keep and how many share
/// a row.
struct Arrangement {
    float scale = 1.0f;
    std::size_t perRow = 0; // 0: one unbounded row
};

// Items that fit whole into a length: floor((length + spacing) / (item + spacing)), at least 1 and
// at most `most`. The small allowance keeps an exact fit from being lost to rounding.
std::size_t ItemsAlong(float length, float item, float spacing, std::size_t most) {
    const float fit = std::floor((length + spacing) / (item + spacing) + 1e-4f);
    // Also false for NaN: a nonsensical size or spacing gives one item a row.
    if (!(item + spacing > 0.0f) || !(fit >= 1.0f)) {
        return 1;
    }
    return fit >= static_cast<float>(most) ? most : static_cast<std::size_t>(fit);
}

/// n items of `size` with `spacing` in a root of `width` and `height` (absent: not fixed).
Arrangement Arrange(std::size_t n, glm::vec2 size, float spacing, std::optional<float> width,
                    std::optional<float> height) {
    if (!width || n == 0) {
        return {};
    }
    float scale = 1.0f;
    if (height && size.x > 0.0f && size.y > 0.0f) {
        // The largest scale (at most 1) at which some number of rows fits both ways.
        scale = 0.0f;
        for (std::size_t rows = 1; rows <= n; ++rows) {
            const std::size_t perRow = (n + rows - 1) / rows;
            const float byWidth = ((*width + spacing) / static_cast<float>(perRow) - spacing) / size.x;
            const float byHeight = ((*height + spacing) / static_cast<float>(rows) - spacing) / size.y;
            scale = std::max(scale, std::min({1.0f, byWidth, byHeight}));
        }
        scale = std::max(scale, 0.0f);
    }
    return {scale, ItemsAlong(*width, size.x * scale, spacing, n)};
}

} // namespace

void UI_StageTypeIconItemList::UpdateData(const std::vector<UI_StageTypeIconItem::SendData>& sendDataList) {
    const std::size_t n = sendDataList.size();
    while (list.size() < n) {
        if (!itemTemplate || !root || GetScene() == nullptr) {
            Engine::SceneLog::Error(
                *this, "UI_StageTypeIconItemList {0}: the item template or the root is missing", Name());
            break;
        }
        Engine::Ref<UI_StageTypeIconItem> item = GetScene()->Instantiate(*itemTemplate, root.Get());
        // The template may be an inactive node of the scene; its copies are shown.
        item->GetObject().SetEnabled(true);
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
    LayOut();
}

void UI_StageTypeIconItemList::LayOut() {
    const auto templateRect =
        itemTemplate ? itemTemplate->GetObject().Find<Engine::UiRect>() : Engine::Ref<Engine::UiRect>();
    if (!templateRect) {
        return;
    }
    std::optional<float> width;
    std::optional<float> height;
    if (const auto rootRect = root ? root->Find<Engine::UiRect>() : Engine::Ref<Engine::UiRect>()) {
        const glm::vec2 rootSize = rootRect->offsetMax - rootRect->offsetMin;
        if (rootRect->anchorMin.x == rootRect->anchorMax.x) {
            width = rootSize.x;
        }
        if (rootRect->anchorMin.y == rootRect->anchorMax.y) {
            height = rootSize.y;
        }
    }
    const glm::vec2 size = templateRect->offsetMax - templateRect->offsetMin;
    const Arrangement arrangement = Arrange(list.size(), size, itemSpacing, width, height);
    const glm::vec2 shown = size * arrangement.scale;
    const glm::vec2 step = shown + glm::vec2(itemSpacing);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto rect =
            list[i] ? list[i]->GetObject().Find<Engine::UiRect>() : Engine::Ref<Engine::UiRect>();
        if (!rect) {
            continue;
        }
        const std::size_t column = arrangement.perRow == 0 ? i : i % arrangement.perRow;
        const std::size_t row = arrangement.perRow == 0 ? 0 : i / arrangement.perRow;
        rect->offsetMin = templateRect->offsetMin +
                          glm::vec2(static_cast<float>(column) * step.x, static_cast<float>(row) * step.y);
        rect->offsetMax = rect->offsetMin + shown;
    }
}
