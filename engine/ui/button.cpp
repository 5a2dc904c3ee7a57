/*
 * Keeps a button's click handlers in a list keyed by id and runs them on a click. `Click` first
 * tells the scene's `UiClicks`, if there is one, then calls the button's own handlers.
 */
#include "engine/ui/button.hpp"

#include "engine/core/describe.hpp"
#include "engine/core/scene.hpp"
#include "engine/ui/ui_clicks.hpp"

#include <algorithm>
namespace Engine {

BW_DESCRIBE(Button, Component) {
    d.Field("interactable", &Button::interactable);
}

Button::HandlerId Button::AddClickHandler(std::function<void()> handler) {
    // Ids count up and are not reused after a removal, so a stale id cannot remove a newer
    // handler.
    const HandlerId id = _nextId++;
    _handlers.push_back({id, std::move(handler)});
    return id;
}

bool Button::RemoveClickHandler(HandlerId id) {
    const auto found =
        std::find_if(_handlers.begin(), _handlers.end(), [&](const Handler& h) { return h.id == id; });
    if (found == _handlers.end()) {
        return false;
    }
    _handlers.erase(found);
    return true;
}

void Button::Click() {
    if (Scene* scene = GetScene()) {
        // Looks the system up rather than calling `UiClicks::Of`, so a click does not create one.
        if (UiClicks* clicks = scene->GetSystem<UiClicks>()) {
            clicks->Clicked(*this);
        }
    }
    // A copy, because a handler may change the list or destroy this button.
    const std::vector<Handler> handlers = _handlers;
    for (const Handler& handler : handlers) {
        if (handler.function) {
            handler.function();
        }
    }
}

} // namespace Engine
