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
    float bottom = -1.0f;
    for (const Ref<UiRect>& rect : _reservedRects.Below(reservedTop->GetObject())) {
        if (rect && IsWidget(*rect)) {
            bottom = std::max(bottom, rect->LayoutRect(screenSize).max.y);
        }
    }
    if (bottom < 0.0f) {
        return 0.0f;
    }
    const float margin = std::isfinite(reservedMargin) ? std::max(0.0f, reservedMargin) : 0.0f;
    return std::min(screenSize.y, bottom + margin * UnitIn(screenSize));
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
