#include "render/ui_first_pointer.hpp"

#include "engine/core/scene.hpp"
#include "engine/ui/ui_pointer.hpp"

namespace Render {

Engine::PointerState UiFirstPointer::Filter(const Engine::Scene& scene, const Engine::PointerState& raw,
                                            glm::vec2 screenSize) {
    if (raw.held && !_wasHeld) {
        _taken = Engine::UiPressAt(scene, raw.position, screenSize);
    }
    if (!raw.held) {
        _taken = false;
    }
    _wasHeld = raw.held;
    return {raw.held && !_taken, raw.position};
}

} // namespace Render
