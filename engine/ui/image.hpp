#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/graphics/sprite.hpp"

namespace Engine {

/// A picture (or a plain coloured box when it has no sprite) filling the object's `UiRect`.
class Image : public Component {
public:
    /// The picture shown, stretched over the rectangle; none draws a box of `color`.
    Ref<Sprite> sprite;
    /// Tint multiplied with the sprite's pixels.
    Color color = Color::White();
    /// Radius of the rounded corners, in the offset units of the UI it is in (pixels, or layout
    /// units under a `UiCanvas`); 0 for square corners.
    float cornerRadius = 0.0f;
    /// Whether the image takes the pointer: a tap on it stops there, so what lies behind it (other
    /// widgets, the 3D scene) does not receive it. Off for decorations that taps pass through.
    bool hitTestable = true;
};

} // namespace Engine
