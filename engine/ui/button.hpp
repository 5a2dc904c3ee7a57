#pragma once

#include "engine/core/component.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

/// A UI button: a `UiRect` on the same object gives it its place, click handlers give it meaning.
///
/// Handlers run in the order they were added. They are wired by code at run time, so they are not
/// stored with the scene and a copy of a button starts without handlers.
class Button : public Component {
public:
    /// Names one handler for `RemoveClickHandler`.
    using HandlerId = std::uint64_t;

    /// Whether the pointer and `ClickButton` may click it. A button that is not interactable still
    /// takes the pointer (a tap on it reaches nothing behind it) but does nothing.
    bool interactable = true;

    /// Appends a handler; returns its id.
    HandlerId AddClickHandler(std::function<void()> handler);
    /// Removes one handler; false when there is none with that id.
    bool RemoveClickHandler(HandlerId id);
    /// Removes every handler.
    void RemoveAllClickHandlers() { _handlers.clear(); }
    std::size_t ClickHandlerCount() const { return _handlers.size(); }

    /// Tells the scene's `UiClicks` listeners, then runs the handlers in the order they were added, whether
    /// or not the button is interactable (that is for the pointer and `ClickButton`). The handlers present
    /// when the click starts are the ones that run: a handler may add or remove handlers, or destroy the
    /// button, safely. An exception from a handler propagates and the later handlers do not run.
    void Click();

private:
    struct Handler {
        HandlerId id;
        std::function<void()> function;
    };
    std::vector<Handler> _handlers;
    HandlerId _nextId = 1;
};

} // namespace Engine
