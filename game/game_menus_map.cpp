// GameMenus: the stage map: its tiles, built for the stage list with each stage's stars and whether
// it may be played, and laid out in a section for each world as the screen's shape asks.
#include "engine/core/scene.hpp"
#include "engine/core/scene_log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/camera.hpp"
#include "engine/util/settings_store.hpp"
#include "game/detail/menus_common.hpp"
#include "game/game_menus.hpp"
#include "game/game_play_controller.hpp"
#include "game/player_progress.hpp"
#include "game/ui_stage_map_tile.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using Engine::Ref;

namespace {

using detail::SetShown;
using detail::StageCountOf;

// A stage's name in lines of at most `width` characters, broken between words.
std::string BreakLines(const std::string& text, std::size_t width) {
    // Breaks greedily: with width 10, "Big Red Barn" becomes "Big Red" (3 + 1 + 3 = 7) and "Barn",
    // since 7 + 1 + 4 = 12 is too long. Runs of white space shrink to one space or one break.
    std::istringstream words(text);
    std::string word;
    std::string out;
    std::size_t line = 0;
    while (words >> word) {
        // With nothing on the line yet no break is made, so a word longer than the width stands
        // whole on its own line instead of leaving an empty one before it.
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
    }
    return out;
}

// Where the map's tiles stand, in layout units of the grid: in sections of a world each, under the
// world's title.
struct MapPlan {
    // Stages in each world but the last, which may hold fewer. At least 1, since it is divided by.
    std::int32_t perWorld = 1;
    std::int32_t worlds = 0;
    // One column count serves every world, so tiles line up from section to section.
    std::int32_t columns = 1;
    float width = 0.0f;  // of a tile's cell
    float height = 0.0f; // of a tile's cell
    // Gap between neighbouring tiles. It is taken from inside the cells, so width and height
    // already include it.
    float spacing = 0.0f;
    float titleHeight = 0.0f;
    std::vector<float> titleTop; // of each world's title
    std::vector<float> worldTop; // of each world's first row of tiles
};

MapPlan PlanMap(glm::vec2 size, std::int32_t count, std::int32_t stagesPerWorld, float worldTitleHeight,
                float mapSpacing) {
    MapPlan plan;
    plan.perWorld = std::max(stagesPerWorld, 1);
    // Rounded up, so a part-filled world gets a section: 23 stages at 10 per world make (23 + 9) /
    // 10 = 3 worlds, the last with 3 stages.
    plan.worlds = (count + plan.perWorld - 1) / plan.perWorld;
    const auto inWorld = [&](std::int32_t world) {
        return std::min(plan.perWorld, count - world * plan.perWorld);
    };
    // Each world starts on a fresh row, so rows are rounded up per world and not over the whole
    // count: 23 stages in 4 columns take 3 + 3 + 1 = 7 rows, not 6.
    const auto rowsWith = [&](std::int32_t columns) {
        std::int32_t rows = 0;
        for (std::int32_t w = 0; w < plan.worlds; ++w) {
            rows += (inWorld(w) + columns - 1) / columns;
        }
        return rows;
    };
    // All titles together take at most half the grid's height, which leaves the other half for
    // tiles. A height that is not finite counts as 0, because clamp would let NaN through into
    // every position.
    plan.titleHeight = std::clamp(std::isfinite(worldTitleHeight) ? worldTitleHeight : 0.0f, 0.0f,
                                  0.5f * size.y / static_cast<float>(std::max(plan.worlds, 1)));
    const float tilesHeight = size.y - plan.titleHeight * static_cast<float>(plan.worlds);
    // As many columns as make the tiles largest: the smaller side of a tile counts.
    float best = 0.0f;
    // For a grid of 40 x 60 with 20 stages in 2 worlds and titles of 3.5, the tiles share 53 units
    // of height. 3 columns give min(13.3, 53 / 8) = 6.6, 4 give min(10, 53 / 6) = 8.8 and 5 give
    // min(8, 53 / 4) = 8, so 4 columns win.
    for (std::int32_t c = 1; c <= std::min(count, plan.perWorld); ++c) {
        const float side =
            std::min(size.x / static_cast<float>(c), tilesHeight / static_cast<float>(rowsWith(c)));
        // The small margin keeps the lower column count on a tie, so rounding noise cannot decide
        // it.
        if (side > best + 1e-4f) {
            best = side;
            plan.columns = c;
        }
    }
    plan.width = size.x / static_cast<float>(plan.columns);
    // With no stages the loop above never runs and there are no rows; the lower limit of 1 avoids
    // a division by zero.
    plan.height = tilesHeight / static_cast<float>(std::max(rowsWith(plan.columns), 1));
    // At most a fifth of the cell's smaller side, so the gap cannot swallow a small tile. With a
    // side of 8.8 the limit is 1.77 and an authored 1.5 stands.
    plan.spacing = std::clamp(std::isfinite(mapSpacing) ? mapSpacing : 0.0f, 0.0f, 0.2f * best);
    float top = 0.0f;
    // Sections follow each other without a gap, each as tall as its own rows need. In the 40 x 60
    // example the first title is at 0, its tiles at 3.5, and three rows of 8.83 put the second
    // title at 30.
    for (std::int32_t w = 0; w < plan.worlds; ++w) {
        plan.titleTop.push_back(top);
        top += plan.titleHeight;
        plan.worldTop.push_back(top);
        top += plan.height * static_cast<float>((inWorld(w) + plan.columns - 1) / plan.columns);
    }
    return plan;
}

// Tile `i` in its cell, its text sized to the cell.
void PlaceTile(UI_StageMapTile& tile, std::int32_t i, const MapPlan& plan, const std::string& name) {
    const Ref<Engine::UiRect> rect = tile.GetObject().Find<Engine::UiRect>();
    if (!rect) {
        return;
    }
    const float width = plan.width;
    const float height = plan.height;
    const float spacing = plan.spacing;
    // The place restarts at 0 in each world. With 10 per world and 4 columns, tile 13 is place 3
    // of world 1: column 3, first row.
    const std::int32_t place = i % plan.perWorld;
    const float x = width * static_cast<float>(place % plan.columns);
    const float y = plan.worldTop[static_cast<std::size_t>(i / plan.perWorld)] +
                    height * static_cast<float>(place / plan.columns);
    // With both anchors on one corner the offsets alone set position and size, in layout units
    // from that corner.
    rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
    // Half the spacing comes off each side, so two neighbours stand one full spacing apart.
    rect->offsetMin = {x + spacing * 0.5f, y + spacing * 0.5f};
    rect->offsetMax = {x + width - spacing * 0.5f, y + height - spacing * 0.5f};
    // Text follows the tile's size: a base font is four layout units tall.
    const float side = std::min(width, height) - spacing;
    if (tile.numberText) {
        tile.numberText->fontScale = std::clamp(side * 0.075f, 0.6f, 2.6f);
    }
    if (tile.nameText) {
        const float scale = std::clamp(side * 0.024f, 0.38f, 0.8f);
        tile.nameText->fontScale = scale;
        // Characters that fit on a line, taking a letter as 0.62 of the font's height wide: a cell
        // 10 wide with spacing 1.5 and scale 0.38 gives 8.5 / 0.94, so 9. The minimum of 4 also
        // keeps a negative width out of the unsigned cast.
        const auto perLine =
            static_cast<std::size_t>(std::max((width - spacing) / (4.0f * scale * 0.62f), 4.0f));
        tile.nameText->text = BreakLines(name, perLine);
    }
}

} // namespace

// Matches the number of tiles to the stage list, then refreshes what every tile shows from the
// stored progress. Existing tiles are kept, so it can run again without adding a second click
// handler to them. Positions and names are left to LayOutMap.
void GameMenus::BuildMap() {
    if (!controller || !mapTileTemplate || !mapGrid) {
        Engine::SceneLog::Error(*this, "GameMenus: the stage map has no controller, tile or grid");
        return;
    }
    const std::int32_t count = StageCountOf(*controller);
    Engine::Scene& scene = *GetScene();
    // Surplus tiles go from the back, so each remaining tile keeps the stage index its click
    // handler captured.
    while (static_cast<std::int32_t>(_tiles.size()) > count) {
        scene.Destroy(_tiles.back());
        _tiles.pop_back();
    }
    while (static_cast<std::int32_t>(_tiles.size()) < count) {
        const Ref<UI_StageMapTile> tile = scene.Instantiate(*mapTileTemplate, &mapGrid->GetObject());
        if (!tile) {
            return;
        }
        tile->GetObject().SetName("StageTile" + std::to_string(_tiles.size() + 1));
        tile->GetObject().SetEnabled(true);
        // Taken before the push, so it equals the tile's place in _tiles, and captured by value
        // because it must outlive this loop.
        const std::int32_t index = static_cast<std::int32_t>(_tiles.size());
        if (tile->button) {
            const Ref<GameMenus> self(this);
            tile->button->AddClickHandler([self, index] {
                if (GameMenus* menus = self.Get()) {
                    menus->PlayFromMap(index);
                }
            });
        }
        _tiles.push_back(tile);
    }
    const PlayerProgress progress(Engine::SettingsStore::Of(*GetScene()), count);
    for (std::int32_t i = 0; i < count; ++i) {
        UI_StageMapTile& tile = *_tiles[static_cast<std::size_t>(i)];
        // A stage that may not be played stays visible but dimmed, and its button does not react.
        const bool playable = progress.MayPlay(i);
        if (tile.button) {
            tile.button->interactable = playable;
        }
        if (tile.numberText) {
            tile.numberText->text = std::to_string(i + 1);
            tile.numberText->color.a = playable ? 1.0f : 0.45f;
        }
        if (tile.nameText) {
            tile.nameText->color.a = playable ? 1.0f : 0.45f;
        }
        const std::int32_t stars = progress.Stars(i);
        const Ref<Engine::Image>* marks[] = {&tile.star1, &tile.star2, &tile.star3};
        // Marks fill from the first: 2 stars light star1 and star2 and leave star3 unlit. A tile
        // without one of the marks just skips it.
        for (std::int32_t s = 0; s < 3; ++s) {
            if (const Ref<Engine::Image>& mark = *marks[s]) {
                mark->sprite = s < stars ? starLit : starUnlit;
                mark->color.a = playable ? 1.0f : 0.45f;
            }
        }
    }
}

// Cheap enough to call repeatedly: it works out the grid's shape and stops unless that has changed
// since the last layout.
void GameMenus::LayOutMap() {
    if (!controller || !controller->gamePlayCamera || !mapGrid || _tiles.empty()) {
        return;
    }
    const glm::vec2 screen = controller->gamePlayCamera->ScreenSize();
    const float unit = Engine::UiCanvas::UnitAt(mapGrid->GetObject(), screen);
    const Engine::ScreenRect grid = mapGrid->LayoutRect(screen);
    // From screen pixels to layout units, the measure the authored spacing and title height are
    // in.
    const glm::vec2 size = glm::vec2(grid.Width(), grid.Height()) / std::max(unit, 1e-6f);
    // Written as a negation so that NaN is turned away too. _mapAspect is untouched here, so a
    // later call tries again once the grid has a size.
    if (!(size.x > 0.0f && size.y > 0.0f)) {
        return;
    }
    const float aspect = size.x / size.y;
    // _mapAspect starts at 0, so the first usable size is laid out. Tiles or spacing changed at
    // the same shape need it set back to 0 before they are laid out.
    if (std::abs(aspect - _mapAspect) < 1e-4f) {
        return;
    }
    _mapAspect = aspect;
    const auto count = static_cast<std::int32_t>(_tiles.size());
    const MapPlan plan = PlanMap(size, count, stagesPerWorld, worldTitleHeight, mapSpacing);
    for (std::int32_t w = 0; w < plan.worlds && w < static_cast<std::int32_t>(worldTitles.size()); ++w) {
        if (const Ref<Engine::Label>& title = worldTitles[static_cast<std::size_t>(w)]) {
            if (const Ref<Engine::UiRect> rect = title->GetObject().Find<Engine::UiRect>()) {
                const float top = plan.titleTop[static_cast<std::size_t>(w)];
                rect->anchorMin = rect->anchorMax = glm::vec2(0.0f);
                rect->offsetMin = {plan.spacing * 0.5f, top};
                rect->offsetMax = {size.x - plan.spacing * 0.5f, top + plan.titleHeight};
            }
        }
    }
    // Titles of worlds the stage list does not reach are hidden: 20 stages at 10 per world show
    // the first two.
    for (std::size_t w = 0; w < worldTitles.size(); ++w) {
        SetShown(worldTitles[w], static_cast<std::int32_t>(w) < plan.worlds);
    }
    const std::int32_t stageCount = StageCountOf(*controller);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        // The tiles may outnumber the list if it shrank since they were built; those, and entries
        // without a stage, get an empty name.
        if (i < stageCount) {
            if (const auto item = controller->stageSetting->GetStageItem(i); item && item->stageController) {
                name = item->stageController->DisplayName();
            }
        }
        PlaceTile(*_tiles[static_cast<std::size_t>(i)], i, plan, name);
    }
}
