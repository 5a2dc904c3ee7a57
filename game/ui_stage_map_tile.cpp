/*
 * Describes the tile's button, plate, labels and three stars to the engine under their member
 * names; the tile itself holds references and runs no logic.
 */
#include "game/ui_stage_map_tile.hpp"

#include "engine/core/describe.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"

BW_DESCRIBE(UI_StageMapTile, Engine::Component) {
    using T = UI_StageMapTile;
    d.Field("button", &T::button)
        .Field("plate", &T::plate)
        .Field("numberText", &T::numberText)
        .Field("nameText", &T::nameText)
        .Field("star1", &T::star1)
        .Field("star2", &T::star2)
        .Field("star3", &T::star3);
}

UI_StageMapTile::~UI_StageMapTile() = default;
