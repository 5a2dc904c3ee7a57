/*
 * Finds the UI object under a point and turns presses, or button names, into clicks. `UiPressAt`
 * acts on the result of `UiHitTest`, while `ClickButton` searches by name and does no hit test.
 */
#include "engine/ui/ui_pointer.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_rect.hpp"

namespace Engine {
namespace {

Ref<Button> EnabledButton(const SceneObject& object) {
    for (const Ref<Button>& button : object.FindAll<Button>()) {
        // `interactable` is not asked here, so a button that is switched to non-interactable still
        // blocks what lies behind it.
        if (button->IsRunning()) {
            return button;
        }
    }
    return {};
}

bool TakesPointer(const SceneObject& object) {
    if (EnabledButton(object)) {
        return true;
    }
    for (const Ref<Image>& image : object.FindAll<Image>()) {
        if (image->hitTestable && image->IsRunning()) {
            return true;
        }
    }
    return false;
}

} // namespace

UiHit UiHitTest(const Scene& scene, glm::vec2 point, glm::vec2 screenSize) {
    UiHit hit;
    for (const Ref<UiRect>& rect : scene.FindComponents<UiRect>()) {
        SceneObject& object = rect->GetObject();
        if (rect->IsRunning() && TakesPointer(object) && rect->ScreenRectIn(screenSize).Contains(point)) {
            // There is no early exit: a later match replaces an earlier one, so the last in
            // `FindComponents` order wins. The button is replaced too, so an image on top hides a
            // button beneath it.
            hit.object = Ref<SceneObject>(object);
            hit.button = EnabledButton(object);
        }
    }
    return hit;
}

bool UiPressAt(const Scene& scene, glm::vec2 point, glm::vec2 screenSize) {
    const UiHit hit = UiHitTest(scene, point, screenSize);
    if (!hit) {
        return false;
    }
    if (hit.button && hit.button->interactable) {
        hit.button->Click();
    }
    return true;
}

bool ClickButton(const Scene& scene, std::string_view name) {
    for (const Ref<Button>& button : scene.FindComponents<Button>()) {
        // A namesake that cannot be clicked does not end the search; the first one that can is
        // clicked.
        if (button->Name() == name && button->IsRunning() && button->interactable) {
            button->Click();
            return true;
        }
    }
    return false;
}

} // namespace Engine
