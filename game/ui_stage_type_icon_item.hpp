#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace Engine {
class Image;
class Sprite;
} // namespace Engine

/// One icon of a HUD icon list: an image that shows the picture of an object type.
class UI_StageTypeIconItem : public Engine::Component {
public:
    /// What one item shows.
    struct SendData {
        /// The picture of the object type; an empty Ref shows the image's plain box.
        Engine::Ref<Engine::Sprite> icon;
    };

    /// The image widget that shows the picture. Editor.
    Engine::Ref<Engine::Image> icon;

    UI_StageTypeIconItem() = default;
    ~UI_StageTypeIconItem() override;

    /// The image shows `sendData.icon`. Does nothing when the image is missing.
    void UpdateData(const SendData& sendData);
};
