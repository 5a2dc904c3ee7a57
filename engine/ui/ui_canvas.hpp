#pragma once

#include "engine/core/component.hpp"
#include "engine/core/kept_search.hpp"
#include "engine/core/ref.hpp"

#include <glm/vec2.hpp>
#include <vector>

namespace Engine {

class Scene;
class SceneObject;
class UiRect;

/// The root of a UI that scales with the screen: below it, every `UiRect` offset is in layout
/// units rather than pixels, and one unit is a fixed share of the screen's shorter side (a
/// hundredth by default). Sizes, margins and (in the renderer) font sizes are multiples of the
/// unit, so the layout keeps its proportions on every screen of the same shape and stays inside
/// a screen of any shape it was made for.
///
/// The canvas also says how much of the top of the screen its UI keeps for itself
/// (`ReservedTopIn`), so that the 3D view can be framed in the free area below it.
class UiCanvas : public Component {
public:
    static constexpr float defaultUnitsPerShortSide = 100.0f;

    /// Layout units across the screen's shorter side, > 0 (a value that is not is taken as the
    /// default).
    float unitsPerShortSide = defaultUnitsPerShortSide;
    /// The node whose widgets make up the band the UI keeps at the top of the screen, or none.
    Ref<UiRect> reservedTop;
    /// Layout units of air kept below the lowest widget of that band.
    float reservedMargin = 0.0f;

    /// Pixels per layout unit of this canvas on a screen of `screenSize` pixels.
    float UnitIn(glm::vec2 screenSize) const { return UnitFor(screenSize, unitsPerShortSide); }
    /// Pixels per layout unit on a screen of `screenSize` pixels with `unitsPerShortSide` units
    /// across its shorter side: min(width, height) / unitsPerShortSide.
    static float UnitFor(glm::vec2 screenSize, float unitsPerShortSide = defaultUnitsPerShortSide);

    /// Pixels from the top of the screen that this UI keeps: the bottom edge of the lowest widget
    /// shown under `reservedTop` (its layout rectangle: a passing scale punch does not count) plus
    /// `reservedMargin`; 0 when nothing there is shown. Cost: one step per `UiRect` above
    /// `reservedTop`, then one visit of each object enabled at or below it.
    float ReservedTopIn(glm::vec2 screenSize) const;

    /// The largest `ReservedTopIn` of the running canvases of `scene`: the top area that framing the
    /// 3D view must leave to the HUD, in pixels of a screen of `screenSize`. Cost: a search of the
    /// whole tree; a caller that asks every frame keeps the canvases and uses `ReservedTopOf`.
    static float ReservedTop(const Scene& scene, glm::vec2 screenSize);
    /// The largest `ReservedTopIn` of the running canvases among `canvases` (empty entries skipped).
    static float ReservedTopOf(const std::vector<Ref<UiCanvas>>& canvases, glm::vec2 screenSize);

    /// The pixels per unit for UI at or below `object`: the nearest `UiCanvas` at or above it, or 1
    /// (offsets in pixels) when there is none.
    static float UnitAt(const SceneObject& object, glm::vec2 screenSize);

private:
    mutable KeptSearch<UiCanvas> _canvasesInBand;
};

/// Whether `rect` shows something: it is running and its object has a running image, label with
/// text, slider or button. Layout-only nodes (groups, list roots) are not widgets.
bool IsWidget(const UiRect& rect);

} // namespace Engine
