#pragma once

#include "engine/core/scene_system.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class Button;

/// Tells listeners of every button click in one scene (whatever clicked it: the pointer, a script,
/// code), before the button's own handlers run: for what every button does alike, such as its
/// sound. One per scene (`Of`). Main thread only.
class UiClicks final : public SceneSystem {
public:
    using Listener = std::function<void(const Button&)>;
    using ListenerId = std::uint64_t;

    /// The scene's click feed, made on first use.
    static UiClicks& Of(Scene& scene);

    ListenerId Listen(Listener listener);
    /// An unknown id does nothing.
    void StopListening(ListenerId id);

    /// Called by `Button::Click`.
    void Clicked(const Button& button);

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> _listeners;
    ListenerId _next = 1;
};

} // namespace Engine
