#include "engine/ui/ui_canvas.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>

namespace Engine {

BW_DESCRIBE(UiCanvas, Component) {
    d.Field("unitsPerShortSide", &UiCanvas::unitsPerShortSide)
        .Field("reservedTop", &UiCanvas::reservedTop)
        .Field("reservedMargin", &UiCanvas::reservedMargin);
}

namespace {

template <class T>
bool HasRunning(const SceneObject& object) {
    return object.AnyOf<T>([](const T& component) { return component.IsRunning(); });
}

// Whether `object`, known to be enabled in the tree, shows something: `IsWidget` without asking
// each component to walk up to the root again.
bool ShowsWidgetInTree(const SceneObject& object) {
    const auto running = [](const Component& component) {
        return component.Enabled();
    };
    const bool text =
        object.AnyOf<Label>([](const Label& label) { return label.Enabled() && !label.text.empty(); });
    return object.AnyOf<UiRect>(running) && (text || object.AnyOf<Image>(running) ||
                                             object.AnyOf<Slider>(running) || object.AnyOf<Button>(running));
}

// The lowest bottom edge of the widgets at or below an object, laid out top-down in one walk: each
// object's rectangle is laid out once, in its parent's, as `UiRect::LayoutRect` would lay it out
// through the whole chain above it. Objects not enabled in the tree (and all below them) show nothing.
struct BandWalk {
    glm::vec2 screenSize;
    // Whether any canvas may lie in the band: when none does, no object there is asked for one.
    bool canvasesInside = true;
    float bottom = -1.0f;

    // `object` is enabled in the tree; `parent` is the layout rectangle its UiRect lies in and
    // `unit` the pixels per layout unit of the nearest canvas above it.
    void Visit(const SceneObject& object, const ScreenRect& parent, float unit) {
        if (const UiCanvas* canvas = canvasesInside ? object.Find<UiCanvas>().Get() : nullptr) {
            unit = canvas->UnitIn(screenSize);
        }
        ScreenRect layout = parent;
        if (const UiRect* rect = object.Find<UiRect>().Get()) {
            layout = rect->LayoutIn(parent, unit);
            // The widget test costs more than the layout: it is made only where it could matter.
            if (layout.max.y > bottom && ShowsWidgetInTree(object)) {
                bottom = std::max(bottom, layout.max.y);
            }
        }
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            const SceneObject& child = object.Child(i);
            if (child.IsEnabledSelf() && !child.IsDestroyed()) {
                Visit(child, layout, unit);
            }
        }
    }
};

} // namespace

float UiCanvas::UnitFor(glm::vec2 screenSize, float unitsPerShortSide) {
    const float units = std::isfinite(unitsPerShortSide) && unitsPerShortSide > 0.0f
                            ? unitsPerShortSide
                            : defaultUnitsPerShortSide;
    return std::max(0.0f, std::min(screenSize.x, screenSize.y)) / units;
}

float UiCanvas::UnitAt(const SceneObject& object, glm::vec2 screenSize) {
    const Ref<UiCanvas> canvas = object.FindAbove<UiCanvas>();
    return canvas ? canvas->UnitIn(screenSize) : 1.0f;
}

float UiCanvas::ReservedTopIn(glm::vec2 screenSize) const {
    if (!reservedTop || !reservedTop->GetObject().IsEnabledInTree()) {
        return 0.0f;
    }
    const SceneObject& top = reservedTop->GetObject();
    ScreenRect above{{0.0f, 0.0f}, screenSize};
    float unit = 1.0f;
    if (const SceneObject* parent = top.Parent()) {
        if (const Ref<UiRect> rect = parent->FindAbove<UiRect>()) {
            above = rect->LayoutRect(screenSize);
        }
        unit = UnitAt(*parent, screenSize);
    }
    BandWalk walk{screenSize, !_canvasesInBand.Below(top).empty()};
    walk.Visit(top, above, unit);
    if (walk.bottom < 0.0f) {
        return 0.0f;
    }
    const float margin = std::isfinite(reservedMargin) ? std::max(0.0f, reservedMargin) : 0.0f;
    return std::min(screenSize.y, walk.bottom + margin * UnitIn(screenSize));
}

float UiCanvas::ReservedTop(const Scene& scene, glm::vec2 screenSize) {
    return ReservedTopOf(scene.FindComponents<UiCanvas>(), screenSize);
}

float UiCanvas::ReservedTopOf(const std::vector<Ref<UiCanvas>>& canvases, glm::vec2 screenSize) {
    float top = 0.0f;
    for (const Ref<UiCanvas>& canvas : canvases) {
        if (canvas && canvas->IsRunning()) {
            top = std::max(top, canvas->ReservedTopIn(screenSize));
        }
    }
    return top;
}

bool IsWidget(const UiRect& rect) {
    if (!rect.IsRunning()) {
        return false;
    }
    const SceneObject& object = rect.GetObject();
    const bool text =
        object.AnyOf<Label>([](const Label& label) { return label.IsRunning() && !label.text.empty(); });
    return text || HasRunning<Image>(object) || HasRunning<Slider>(object) || HasRunning<Button>(object);
}

} // namespace Engine
