#include "engine/ui/ui_rect.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_canvas.hpp"

#include <utility>
#include <vector>

namespace Engine {

BW_DESCRIBE(UiRect, Component) {
    d.Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("offsetMin", &UiRect::offsetMin)
        .Field("offsetMax", &UiRect::offsetMax)
        .Field("pivot", &UiRect::pivot);
}

namespace {

// The UiRect nodes from the outermost ancestor down to `leaf`.
std::vector<const UiRect*> ChainTo(const UiRect& leaf) {
    std::vector<const UiRect*> chain;
    for (const SceneObject* node = &leaf.GetObject(); node != nullptr; node = node->Parent()) {
        if (const UiRect* rect = node->Find<UiRect>().Get()) {
            chain.push_back(rect);
        }
    }
    return {chain.rbegin(), chain.rend()};
}

// The UiRect nodes from the outermost ancestor down to `leaf`, each with the pixels per layout unit
// of the nearest canvas at or above it (1 without one, as `UiCanvas::UnitAt`): one walk up the
// tree, instead of one for each node.
struct LayoutLink {
    const UiRect* rect;
    float unit;
};

std::vector<LayoutLink> LayoutChainTo(const UiRect& leaf, glm::vec2 screenSize) {
    std::vector<LayoutLink> chain;
    for (const auto& [rect, canvas] : LayoutAncestry(leaf)) {
        chain.push_back({rect, canvas != nullptr ? canvas->UnitIn(screenSize) : 1.0f});
    }
    return chain;
}

// A scale-and-offset map of the plane: p -> p * scale + offset.
struct ScaleMap {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};

    glm::vec2 Apply(glm::vec2 p) const { return p * scale + offset; }
    ScaleMap Then(const ScaleMap& inner) const { return {scale * inner.scale, Apply(inner.offset)}; }
};

} // namespace

std::vector<std::pair<const UiRect*, const UiCanvas*>> LayoutAncestry(const UiRect& leaf) {
    std::vector<std::pair<const UiRect*, const UiCanvas*>> up;
    for (const SceneObject* node = &leaf.GetObject(); node != nullptr; node = node->Parent()) {
        up.emplace_back(node->Find<UiRect>().Get(), node->Find<UiCanvas>().Get());
    }
    std::vector<std::pair<const UiRect*, const UiCanvas*>> chain;
    const UiCanvas* canvas = nullptr;
    for (auto node = up.rbegin(); node != up.rend(); ++node) {
        canvas = node->second != nullptr ? node->second : canvas;
        if (node->first != nullptr) {
            chain.emplace_back(node->first, canvas);
        }
    }
    return chain;
}

ScreenRect UiRect::LayoutIn(const ScreenRect& parent, float unit) const {
    return {parent.PointAt(anchorMin) + offsetMin * unit, parent.PointAt(anchorMax) + offsetMax * unit};
}

ScreenRect UiRect::LayoutRect(glm::vec2 screenSize) const {
    ScreenRect rect{{0.0f, 0.0f}, screenSize};
    for (const LayoutLink& link : LayoutChainTo(*this, screenSize)) {
        rect = link.rect->LayoutIn(rect, link.unit);
    }
    return rect;
}

ScreenRect UiRect::ScreenRectIn(glm::vec2 screenSize) const {
    ScreenRect layout{{0.0f, 0.0f}, screenSize};
    ScaleMap toScreen;
    for (const LayoutLink& link : LayoutChainTo(*this, screenSize)) {
        const UiRect* node = link.rect;
        layout = node->LayoutIn(layout, link.unit);
        const glm::vec2 pivotPoint = layout.PointAt(node->pivot);
        const glm::vec3 scale = node->GetTransform().LocalScale();
        const glm::vec2 s(scale.x, scale.y);
        toScreen = toScreen.Then({s, pivotPoint - pivotPoint * s});
    }
    ScreenRect shown{toScreen.Apply(layout.min), toScreen.Apply(layout.max)};
    // A negative scale mirrors the node; its corners swap back so the rectangle stays upright.
    for (int axis = 0; axis < 2; ++axis) {
        if (toScreen.scale[axis] < 0.0f) {
            std::swap(shown.min[axis], shown.max[axis]);
        }
    }
    return shown;
}

glm::vec2 UiRect::ShownScale() const {
    glm::vec2 product{1.0f};
    for (const UiRect* node : ChainTo(*this)) {
        const glm::vec3 scale = node->GetTransform().LocalScale();
        product *= glm::vec2(scale.x, scale.y);
    }
    return product;
}

} // namespace Engine
