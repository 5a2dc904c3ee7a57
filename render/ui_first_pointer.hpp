#pragma once

#include "engine/core/input.hpp"

#include <glm/vec2.hpp>

namespace Engine {
class Scene;
} // namespace Engine

namespace Render {

/// Gives the UI the first look at every pointer press, as a phone does: a press that lands on a
/// widget that takes the pointer (see `Engine::UiHitTest`) goes to the UI (a button under it is
/// clicked, through `Engine::UiPressAt`) and the scene sees the pointer released for as long as
/// that press is held; any other press passes through unchanged.
/// Main thread only; one per pointer.
class UiFirstPointer {
public:
    /// The pointer state the scene should see this frame, given the `raw` state of the device.
    /// A press is `raw.pressed`, or held now and not in the previous call, so call it once per
    /// frame. @param screenSize pixels, the rectangle the UI is laid out in.
    Engine::PointerState Filter(const Engine::Scene& scene, const Engine::PointerState& raw,
                                glm::vec2 screenSize);

    /// Whether the press now held was taken by the UI.
    bool PressTakenByUi() const { return _taken; }

private:
    bool _wasHeld = false;
    bool _taken = false;
};

} // namespace Render
