#pragma once
#include "engine/core/component.hpp"
#include "engine/ui/screen_rect.hpp"

#include <glm/vec2.hpp>
#include <utility>
#include <vector>

namespace Engine {

/// The screen rectangle of a UI node, laid out in the rectangle of its parent.
///
/// The parent rectangle is that of the nearest ancestor with a `UiRect`, or the whole screen when
/// there is none. Coordinates are pixels with the origin at the top-left corner, y down (as in
/// `Input`). The rectangle's corners are
///
///     min = parent.min + anchorMin * parent.size + offsetMin
///     max = parent.min + anchorMax * parent.size + offsetMax
///
/// so equal anchors pin a fixed-size box to a point of the parent, and anchors (0, 0)-(1, 1)
/// stretch it over the parent with `offsetMin`/`offsetMax` as margins.
///
/// Offsets are pixels, or layout units for a node at or below a `UiCanvas` (a share of the
/// screen's shorter side, so the layout scales with the screen).
///
/// The object's transform scale (x and y) scales the node and everything below it about its
/// `pivot`; that is how scale tweens (punches, pop-ins) show on UI. Rotation is not applied to UI.
class UiRect : public Component {
public:
    /// Top-left anchor in the parent rectangle, each axis 0..1 ((0, 0) is the parent's top-left).
    glm::vec2 anchorMin{0.0f};
    /// Bottom-right anchor in the parent rectangle, each axis 0..1.
    glm::vec2 anchorMax{1.0f};
    /// Added to the point at `anchorMin` (pixels, or layout units under a `UiCanvas`).
    glm::vec2 offsetMin{0.0f};
    /// Added to the point at `anchorMax` (pixels, or layout units under a `UiCanvas`).
    glm::vec2 offsetMax{0.0f};
    /// The point scaling happens about, in 0..1 of the node's own rectangle ((0.5, 0.5) the centre).
    glm::vec2 pivot{0.5f};

    /// The rectangle within `parent` before any scale (the layout rectangle), with `unit` pixels
    /// per offset unit.
    ScreenRect LayoutIn(const ScreenRect& parent, float unit = 1.0f) const;

    /// The layout rectangle on a screen of `screenSize` pixels, ignoring scale.
    /// Cost: one step per `UiRect` ancestor.
    ScreenRect LayoutRect(glm::vec2 screenSize) const;

    /// The rectangle as it shows on a screen of `screenSize` pixels: the layout rectangle with the
    /// transform scales of this node and its `UiRect` ancestors applied about their pivots. This is
    /// the rectangle that is drawn and hit-tested. Cost: one step per `UiRect` ancestor.
    ScreenRect ScreenRectIn(glm::vec2 screenSize) const;

    /// The product of the transform scales (x, y) of this node and its `UiRect` ancestors: how much
    /// larger than authored the node shows (text is drawn at `Label::fontScale` times this).
    glm::vec2 ShownScale() const;
};

class UiCanvas;

/// The `UiRect` nodes from the outermost ancestor down to `leaf`, each with the nearest canvas at or
/// above it (nullptr: none, offsets in pixels): the chain `LayoutRect` lays out, found in one walk up.
std::vector<std::pair<const UiRect*, const UiCanvas*>> LayoutAncestry(const UiRect& leaf);

} // namespace Engine
