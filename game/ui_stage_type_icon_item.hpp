#pragma once

#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace Engine {
class Image;
class SceneObject;
class Sprite;
} // namespace Engine

/// One icon of a HUD icon list: an image that shows the picture of an object type, greyed out with
/// a mark over it once no object of that kind is left.
class UI_StageTypeIconItem : public Engine::Component {
public:
    /// What one item shows.
    struct SendData {
        /// The picture of the object type; an empty Ref shows the image's plain box.
        Engine::Ref<Engine::Sprite> icon;
    };

    /// The image widget that shows the picture. Editor.
    Engine::Ref<Engine::Image> icon;
    /// Shown over the picture once its kind is gone (a tick, a cross), or none. Editor.
    Engine::Ref<Engine::SceneObject> goneMark;

    UI_StageTypeIconItem() = default;
    ~UI_StageTypeIconItem() override;

    /// The image shows `sendData.icon`, as a kind still present. Does nothing when the image is
    /// missing.
    void UpdateData(const SendData& sendData);
    /// Greys the picture out and shows `goneMark` when `gone`; shows it plainly otherwise.
    void SetGone(bool gone);
    bool IsGone() const { return _gone; }

private:
    bool _gone = false;
};
