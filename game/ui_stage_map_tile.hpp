#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace Engine {
class Button;
class Image;
class Label;
} // namespace Engine

/// One stage on the stage map: a button with the stage's number, its name and its stars. The map
/// (`GameMenus`) copies an authored tile once per stage and fills it.
class UI_StageMapTile : public Engine::Component {
public:
    /// The tile's button: playable stages are interactable. Editor.
    Engine::Ref<Engine::Button> button;
    /// The tile's plate (dimmed while the stage is out of reach). Editor.
    Engine::Ref<Engine::Image> plate;
    Engine::Ref<Engine::Label> numberText;
    Engine::Ref<Engine::Label> nameText;
    /// Its three stars, left to right. Editor.
    Engine::Ref<Engine::Image> star1;
    Engine::Ref<Engine::Image> star2;
    Engine::Ref<Engine::Image> star3;

    UI_StageMapTile() = default;
    ~UI_StageMapTile() override;
};
