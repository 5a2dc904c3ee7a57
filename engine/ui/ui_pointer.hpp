#pragma once

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/button.hpp"

#include <glm/vec2.hpp>
#include <string_view>

namespace Engine {

class Scene;

/// What lies under a screen point on the UI.
struct UiHit {
    /// The topmost object under the point that takes the pointer, or empty when the pointer
    /// reaches the 3D scene.
    Ref<SceneObject> object;
    /// The button of that object, when it has an enabled one.
    Ref<Button> button;

    explicit operator bool() const { return object.IsAlive(); }
};

/// The topmost UI widget under `point` that takes the pointer.
///
/// A widget takes the pointer when its object is enabled in the tree, has a `UiRect`, and has
/// an enabled `Button` or an enabled `Image` with `hitTestable` set; labels, sliders and images
/// without `hitTestable` let the pointer through. UI draws in depth-first scene order, so of two
/// widgets under the point the later one in that order is on top and wins.
/// @param point pixels, origin top-left (as `Input::PointerPosition`).
/// @param screenSize the screen in pixels, the rectangle of the UI roots.
/// Cost: every `UiRect` of the scene times its depth.
UiHit UiHitTest(const Scene& scene, glm::vec2 point, glm::vec2 screenSize);

/// A pointer press at `point`: when the UI takes it and the widget is an interactable button, the
/// button is clicked. Returns whether the UI took the pointer, in which case the press must not
/// also act on the 3D scene.
bool UiPressAt(const Scene& scene, glm::vec2 point, glm::vec2 screenSize);

/// Clicks the button on the first object named exactly `name` (depth-first) that is active in the
/// hierarchy and has an enabled, interactable `Button`. Returns false, clicking nothing, when
/// there is none. For headless runs and tests: no screen position is involved.
bool ClickButton(const Scene& scene, std::string_view name);

} // namespace Engine
