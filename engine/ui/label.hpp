#pragma once

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

#include <string>

namespace Engine {

/// A line of text in the rectangle of the object's `UiRect`.
///
/// `fontScale` is the authored size; the object's transform scale multiplies it when drawn, and
/// that is the scale that tweens animate (a punch or pop-in changes the transform, never
/// `fontScale`).
class Label : public Component {
public:
    /// How the text sits across the rectangle.
    enum class Alignment { Left = 0, Center = 1, Right = 2 };

    /// The text shown, UTF-8.
    std::string text;
    Color color = Color::White();
    /// Size relative to the renderer's base font size, > 0.
    float fontScale = 1.0f;
    Alignment alignment = Alignment::Center;
};

} // namespace Engine
