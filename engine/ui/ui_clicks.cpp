/*
 * Passes a scene's button clicks on to its listeners in the order they were added. `Of` finds or
 * adds the scene's instance, and `Listen` returns the id that `StopListening` takes.
 */
#include "engine/ui/ui_clicks.hpp"

#include "engine/core/scene.hpp"

namespace Engine {

UiClicks& UiClicks::Of(Scene& scene) {
    if (UiClicks* existing = scene.GetSystem<UiClicks>()) {
        return *existing;
    }
    return scene.AddSystem<UiClicks>();
}

UiClicks::ListenerId UiClicks::Listen(Listener listener) {
    const ListenerId id = _next++;
    _listeners.push_back({id, std::move(listener)});
    return id;
}

void UiClicks::StopListening(ListenerId id) {
    std::erase_if(_listeners, [id](const Entry& entry) { return entry.id == id; });
}

void UiClicks::Clicked(const Button& button) {
    // A copy: a listener may stop listening while it hears.
    const std::vector<Entry> listeners = _listeners;
    // A listener removed by an earlier one during this click is still called this time.
    for (const Entry& entry : listeners) {
        if (entry.listener) {
            entry.listener(button);
        }
    }
}

} // namespace Engine
