/*
 * Decides at the moment of a press who owns the pointer and keeps to that until release.
 */
#include "render/ui_first_pointer.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_pointer.hpp"

namespace Render {

Engine::PointerState UiFirstPointer::Filter(const Engine::Scene& scene, const Engine::PointerState& raw,
                                            glm::vec2 screenSize) {
    const bool pressed = raw.pressed || (raw.held && !_wasHeld);
    if (pressed) {
        _taken = Engine::UiPressAt(scene, raw.position, screenSize);
    }
    // Built before `_taken` is cleared below, so a press taken and released within one call stays
    // hidden too.
    const Engine::PointerState seen{raw.held && !_taken, raw.position, pressed && !_taken};
    _wasHeld = raw.held;
    if (!raw.held) {
        _taken = false;
    }
    return seen;
}

} // namespace Render
