/*
 * Switches UI nodes between a portrait and a landscape place as the screen changes shape.
 * `UI_ScreenShape` compares the screen's width and height each tick and, on a change, applies the
 * new shape to the places below it, then has the icon lists lay out again. A place captures its
 * portrait parent and rectangle at its first `Apply`, and later returns restore them.
 */
#include "game/ui_landscape_place.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/util/camera.hpp"
#include "game/ui_stage_type_icon_item_list.hpp"

BW_DESCRIBE(UI_LandscapePlace, Engine::Component) {
    using T = UI_LandscapePlace;
    d.Field("parent", &T::parent)
        .Field("anchorMin", &T::anchorMin)
        .Field("anchorMax", &T::anchorMax)
        .Field("offsetMin", &T::offsetMin)
        .Field("offsetMax", &T::offsetMax);
}

BW_DESCRIBE(UI_ScreenShape, Engine::Component) {
    d.Field("screenCamera", &UI_ScreenShape::screenCamera);
}

UI_LandscapePlace::~UI_LandscapePlace() = default;
UI_ScreenShape::~UI_ScreenShape() = default;

void UI_LandscapePlace::Apply(bool landscape) {
    const Engine::Ref<Engine::UiRect> rect = GetObject().Find<Engine::UiRect>();
    if (!rect) {
        return;
    }
    // Captured once only: a later capture could take the landscape rectangle for the portrait one.
    if (!_kept) {
        _kept = true;
        _portraitParent = Engine::Ref<Engine::SceneObject>(GetObject().Parent());
        _portrait[0] = rect->anchorMin;
        _portrait[1] = rect->anchorMax;
        _portrait[2] = rect->offsetMin;
        _portrait[3] = rect->offsetMax;
    }
    // With no `parent` set, both shapes use the kept portrait parent and only the rectangle
    // changes.
    Engine::SceneObject* const to = landscape && parent ? parent.Get() : _portraitParent.Get();
    // A place under itself would make a loop.
    if (to != nullptr && to != GetObject().Parent() && !to->IsSelfOrDescendantOf(GetObject())) {
        GetObject().SetParent(to, false);
    }
    if (landscape) {
        rect->anchorMin = anchorMin;
        rect->anchorMax = anchorMax;
        rect->offsetMin = offsetMin;
        rect->offsetMax = offsetMax;
    } else {
        rect->anchorMin = _portrait[0];
        rect->anchorMax = _portrait[1];
        rect->offsetMin = _portrait[2];
        rect->offsetMax = _portrait[3];
    }
}

void UI_ScreenShape::OnStart() {
    Follow(true);
}

void UI_ScreenShape::OnTick() {
    Follow(false);
}

void UI_ScreenShape::Follow(bool force) {
    if (!screenCamera) {
        return;
    }
    const glm::vec2 screen = screenCamera->ScreenSize();
    // A square screen counts as portrait: 1000 x 1000 gives false, 1001 x 1000 gives true.
    const bool landscape = screen.x > screen.y;
    // `_landscape` starts false, so without `force` a screen that starts in portrait would skip
    // its first layout.
    if (landscape == _landscape && !force) {
        return;
    }
    _landscape = landscape;
    // Places move first, since `LayOut` reads root rectangles that `Apply` may have just changed.
    for (const auto& place : GetObject().FindAllBelow<UI_LandscapePlace>(true)) {
        place->Apply(landscape);
    }
    for (const auto& list : GetObject().FindAllBelow<UI_StageTypeIconItemList>(true)) {
        list->LayOut();
    }
}
