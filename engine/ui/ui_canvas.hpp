#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/screen_rect.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <utility>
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
    /// `reservedMargin`; 0 when nothing there is shown. Cost: after something joined the scene, a
    /// search of the band and the rectangles above it; otherwise one visit of each object at or below
    /// `reservedTop`, with plain reads (values changed in place are seen at once).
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
    // The band's objects in depth-first order with the components that decide what it shows, found
    // again only when something joined the scene: every frame then costs one pass of plain reads.
    struct BandEntry {
        Ref<SceneObject> object;
        std::uint32_t end = 0; // the entry after this object's subtree
        Ref<UiRect> rect;
        Ref<UiCanvas> canvas;
        std::uint32_t widgetsBegin = 0;
        std::uint32_t widgetsEnd = 0;
    };
    enum class WidgetKind : std::uint8_t { Rect, Label, Shown };
    struct BandWidget {
        Ref<Component> component;
        WidgetKind kind = WidgetKind::Shown;
    };
    struct BandPlan {
        const Scene* scene = nullptr;
        std::uint64_t arrivals = 0;
        std::uint64_t topId = 0;
        // What lies above the band: the rectangles its parent's layout goes through (outermost first,
        // each with the canvas it is measured by) and the canvas nearest the parent.
        std::vector<std::pair<Ref<UiRect>, Ref<UiCanvas>>> chainAbove;
        Ref<UiCanvas> canvasAbove;
        std::vector<BandEntry> entries;
        std::vector<BandWidget> widgets;
        // The walk's open ancestors, kept to spare the frame an allocation.
        struct Level {
            std::uint32_t end = 0;
            ScreenRect layout;
            float unit = 1.0f;
        };
        std::vector<Level> open;
    };

    BandPlan& PlanFor(const SceneObject& top) const;
    void AddToPlan(const SceneObject& object) const;
    // The lowest bottom edge of the band's widgets (< 0: none shown); false when the plan went stale.
    static bool BandBottom(BandPlan& plan, glm::vec2 screenSize, float& bottom);
    // Whether the entry's object, known to be enabled in the tree, shows something (see `IsWidget`).
    static bool ShowsWidget(const BandPlan& plan, const BandEntry& entry);

    mutable BandPlan _band;
};

/// Whether `rect` shows something: it is running and its object has a running image, label with
/// text, slider or button. Layout-only nodes (groups, list roots) are not widgets.
bool IsWidget(const UiRect& rect);

} // namespace Engine
