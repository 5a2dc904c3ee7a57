#pragma once
// Small helpers the menus' files share.

#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "game/game_play_controller.hpp"

#include <cstdint>

namespace detail {

/// Switches `node` on or off, unless it already is.
inline void SetShown(const Engine::Ref<Engine::SceneObject>& node, bool shown) {
    if (node && node->IsEnabledSelf() != shown) {
        node->SetEnabled(shown);
    }
}

/// Switches the object of `component` on or off, unless it already is.
template <class T>
void SetShown(const Engine::Ref<T>& component, bool shown) {
    if (component) {
        SetShown(Engine::Ref<Engine::SceneObject>(&component->GetObject()), shown);
    }
}

/// The stages in the controller's list (0 without one).
inline std::int32_t StageCountOf(const GamePlayController& controller) {
    return controller.stageSetting ? controller.stageSetting->StageCount() : 0;
}

} // namespace detail
