/*
 * Works out how many pixels a layout unit covers and how much of the top of the screen the UI
 * keeps. `ReservedTopIn` gets a plan from `PlanFor`, which flattens the objects from `reservedTop`
 * down into depth-first lists, and `BandBottom` walks those lists to lay the rectangles out for
 * the given screen. The plan is cached in the mutable `_band`, so even const calls on one canvas
 * write to shared state. When the walk meets a component that has gone, the plan is rebuilt and
 * walked once more.
 */
#include "engine/ui/ui_canvas.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/detail/component_cast.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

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
    // Guards the division below against zero, negative, infinite and NaN settings. With 100 units,
    // a 1080 x 1920 screen gives 10.8 pixels per unit.
    const float units = std::isfinite(unitsPerShortSide) && unitsPerShortSide > 0.0f
                            ? unitsPerShortSide
                            : defaultUnitsPerShortSide;
    return std::max(0.0f, std::min(screenSize.x, screenSize.y)) / units;
}

float UiCanvas::UnitAt(const SceneObject& object, glm::vec2 screenSize) {
    const Ref<UiCanvas> canvas = object.FindAbove<UiCanvas>();
    return canvas ? canvas->UnitIn(screenSize) : 1.0f;
}

UiCanvas::BandPlan& UiCanvas::PlanFor(const SceneObject& top) const {
    const Scene* scene = top.GetScene();
    BandPlan& plan = _band;
    // The arrival version reveals only additions to the scene; removals are noticed later, by
    // `BandBottom`. Without a scene there is no version to compare, so the plan is rebuilt on each
    // call.
    if (scene != nullptr && plan.scene == scene && plan.arrivals == scene->ArrivalVersion() &&
        plan.topId == top.InstanceId()) {
        return plan;
    }
    plan.scene = scene;
    plan.arrivals = scene != nullptr ? scene->ArrivalVersion() : 0;
    plan.topId = top.InstanceId();
    const SceneObject* parent = top.Parent();
    plan.chainAbove.clear();
    // The search starts at the parent because the band's own rectangle is laid out as the first
    // entry of the walk.
    if (const Ref<UiRect> rectAbove = parent != nullptr ? parent->FindAbove<UiRect>() : Ref<UiRect>()) {
        for (const auto& [rect, canvas] : LayoutAncestry(*rectAbove)) {
            plan.chainAbove.emplace_back(Ref<UiRect>(const_cast<UiRect*>(rect)),
                                         Ref<UiCanvas>(const_cast<UiCanvas*>(canvas)));
        }
    }
    plan.canvasAbove = parent != nullptr ? parent->FindAbove<UiCanvas>() : Ref<UiCanvas>();
    plan.entries.clear();
    plan.widgets.clear();
    AddToPlan(top);
    return plan;
}

void UiCanvas::AddToPlan(const SceneObject& object) const {
    BandPlan& plan = _band;
    const std::size_t index = plan.entries.size();
    BandEntry& entry = plan.entries.emplace_back();
    entry.object = Ref<SceneObject>(const_cast<SceneObject*>(&object));
    entry.rect = object.Find<UiRect>();
    entry.canvas = object.Find<UiCanvas>();
    entry.widgetsBegin = static_cast<std::uint32_t>(plan.widgets.size());
    for (const Ref<Component>& component : object.Components()) {
        const Component* c = component.Get();
        // Labels get their own kind because their text must be read again on each walk; the other
        // visible widgets need only be enabled. Other components are left out of the plan.
        if (detail::ComponentAs<UiRect>(c) != nullptr) {
            plan.widgets.push_back({component, WidgetKind::Rect});
        } else if (detail::ComponentAs<Label>(c) != nullptr) {
            plan.widgets.push_back({component, WidgetKind::Label});
        } else if (detail::ComponentAs<Image>(c) != nullptr || detail::ComponentAs<Slider>(c) != nullptr ||
                   detail::ComponentAs<Button>(c) != nullptr) {
            plan.widgets.push_back({component, WidgetKind::Shown});
        }
    }
    plan.entries[index].widgetsEnd = static_cast<std::uint32_t>(plan.widgets.size());
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        AddToPlan(object.Child(i));
    }
    // Goes through the index because the recursion grows `entries`, which may reallocate and leave
    // `entry` dangling. By now the whole subtree has been appended, so the size is the index just
    // after it.
    plan.entries[index].end = static_cast<std::uint32_t>(plan.entries.size());
}

bool UiCanvas::ShowsWidget(const BandPlan& plan, const BandEntry& entry) {
    bool rect = false;
    bool shown = false;
    for (std::uint32_t w = entry.widgetsBegin; w < entry.widgetsEnd; ++w) {
        const BandWidget& widget = plan.widgets[w];
        const Component* component = widget.component.Get();
        // Only the component's own switch is read: `ReservedTopIn` has checked the band's node in
        // the tree, and the walk skips subtrees that are switched off.
        if (component == nullptr || !component->Enabled()) {
            continue;
        }
        switch (widget.kind) {
        case WidgetKind::Rect:
            rect = true;
            break;
        case WidgetKind::Label:
            shown = shown || !static_cast<const Label*>(component)->text.empty();
            break;
        case WidgetKind::Shown:
            shown = true;
            break;
        }
    }
    return rect && shown;
}

bool UiCanvas::BandBottom(BandPlan& plan, glm::vec2 screenSize, float& bottom) {
    bottom = -1.0f;
    // A component of the plan that went away may leave another of its kind where it was.
    const auto gone = [](const auto& ref) {
        // An empty reference means nothing was found when the plan was built, which is fine. One
        // that was set but no longer resolves makes the plan stale.
        return !ref && ref != std::decay_t<decltype(ref)>();
    };
    ScreenRect above{{0.0f, 0.0f}, screenSize};
    for (const auto& [rect, canvas] : plan.chainAbove) {
        if (gone(rect) || gone(canvas)) {
            return false;
        }
        // Each rectangle is laid out inside the previous result, starting from the full screen, so
        // the chain has to stay outermost first.
        above = rect->LayoutIn(above, canvas ? canvas->UnitIn(screenSize) : 1.0f);
    }
    if (gone(plan.canvasAbove)) {
        return false;
    }
    const float unitAbove = plan.canvasAbove ? plan.canvasAbove->UnitIn(screenSize) : 1.0f;
    plan.open.clear();
    const auto count = static_cast<std::uint32_t>(plan.entries.size());
    for (std::uint32_t i = 0; i < count;) {
        const BandEntry& entry = plan.entries[i];
        // Closes the ancestors whose subtree ended before this entry. If entry 0 ends at 4 and
        // entry 1 ends at 3, then at entry 3 the level of entry 1 is dropped and entry 0 is the
        // parent again.
        while (!plan.open.empty() && plan.open.back().end <= i) {
            plan.open.pop_back();
        }
        const SceneObject* object = entry.object.Get();
        // Objects switched off (and all below them) show nothing; the band's own node is known to be on.
        if (object == nullptr || !object->IsEnabledSelf()) {
            i = entry.end;
            continue;
        }
        if (gone(entry.rect) || gone(entry.canvas)) {
            return false;
        }
        const ScreenRect& parent = plan.open.empty() ? above : plan.open.back().layout;
        float unit = plan.open.empty() ? unitAbove : plan.open.back().unit;
        if (const UiCanvas* canvas = entry.canvas.Get()) {
            unit = canvas->UnitIn(screenSize);
        }
        // An object without a rectangle passes its parent's layout on to its children unchanged.
        ScreenRect layout = parent;
        if (const UiRect* rect = entry.rect.Get()) {
            layout = rect->LayoutIn(parent, unit);
            // The widget test costs more than the layout: it is made only where it could matter.
            if (layout.max.y > bottom && ShowsWidget(plan, entry)) {
                bottom = std::max(bottom, layout.max.y);
            }
        }
        // Leaves are not opened, since no later entry would use their level.
        if (entry.end > i + 1) {
            plan.open.push_back({entry.end, layout, unit});
        }
        ++i;
    }
    return true;
}

float UiCanvas::ReservedTopIn(glm::vec2 screenSize) const {
    if (!reservedTop || !reservedTop->GetObject().IsEnabledInTree()) {
        return 0.0f;
    }
    float bottom = -1.0f;
    if (!BandBottom(PlanFor(reservedTop->GetObject()), screenSize, bottom)) {
        // Clearing the scene makes the check in `PlanFor` fail, which forces a rebuild even though
        // the arrival version has not changed.
        _band.scene = nullptr;
        BandBottom(PlanFor(reservedTop->GetObject()), screenSize, bottom);
    }
    if (bottom < 0.0f) {
        return 0.0f;
    }
    const float margin = std::isfinite(reservedMargin) ? std::max(0.0f, reservedMargin) : 0.0f;
    // With a unit of 10.8 pixels, a lowest edge at 216 and a margin of 2 reserve 237.6 pixels, and
    // never more than the screen's height.
    return std::min(screenSize.y, bottom + margin * UnitIn(screenSize));
}

float UiCanvas::ReservedTop(const Scene& scene, glm::vec2 screenSize) {
    return ReservedTopOf(scene.FindComponents<UiCanvas>(), screenSize);
}

float UiCanvas::ReservedTopOf(const std::vector<Ref<UiCanvas>>& canvases, glm::vec2 screenSize) {
    float top = 0.0f;
    for (const Ref<UiCanvas>& canvas : canvases) {
        if (canvas && canvas->IsRunning()) {
            // The bands all start at the top edge and so overlap: the largest counts, not the sum.
            top = std::max(top, canvas->ReservedTopIn(screenSize));
        }
    }
    return top;
}

// Asks the live object what `ShowsWidget` answers from the plan, so a new kind of widget has to be
// added both here and in `AddToPlan`.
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
