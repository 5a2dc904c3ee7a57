#pragma once

#include "engine/ui/screen_rect.hpp"

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Scene;
} // namespace Engine

namespace Render {

/// Draws a scene's UI widgets over the 3D picture with Dear ImGui: every running `UiRect` in
/// depth-first scene order (later ones on top), at its `ScreenRectIn` rectangle:
/// - an `Image` as its sprite (a GL texture made from the sprite's pixels once) tinted by its
///   colour, or as a box of its colour when it has no sprite;
/// - a `Slider` as a track with the filled fraction of its value;
/// - a `Button` without an image as a filled rounded box (dimmed while not interactable);
/// - an `Image` with `cornerRadius` with rounded corners;
/// - a `Label` as its text in its colour at `fontScale` times `UiRect::ShownScale()` times the
///   base font size, each line ("\n" breaks one) aligned across the rectangle and the lines
///   together centred down it, with a soft shadow so it reads over the scene.
///
/// The base font size is a multiple of the layout unit (`BaseFontSizeFor`), so text keeps its size
/// against the layout of a `UiCanvas` on every screen. A TrueType font of the system is used when
/// one is found, else Dear ImGui's built-in font.
///
/// Drawing only: pointer presses reach the UI through `Engine::UiPressAt`.
/// @warning Needs the OpenGL context current for its whole life, including destruction. One
/// HUD renderer at a time (Dear ImGui's backend is process-wide).
class HudRenderer {
public:
    HudRenderer();
    ~HudRenderer();
    HudRenderer(const HudRenderer&) = delete;
    HudRenderer& operator=(const HudRenderer&) = delete;

    /// Draws the widgets into the bound framebuffer. @param screen pixels, both > 0 (checked).
    /// @param deltaTime seconds since the last call (only Dear ImGui's own clock uses it).
    void Draw(const Engine::Scene& scene, glm::ivec2 screen, float deltaTime);

    /// Draw calls of the last `Draw`.
    int DrawCalls() const { return _drawCalls; }

    /// Layout units in the text size of a label with `fontScale` 1.
    static constexpr float baseFontUnits = 4.0f;
    /// The text size of a label with `fontScale` 1 on a screen of this size, in pixels:
    /// `baseFontUnits` layout units (`Engine::UiCanvas::UnitFor`).
    static float BaseFontSizeFor(glm::ivec2 screen);

    /// A label's text as the last `Draw` drew it: the rectangle of its widget and the one its
    /// glyphs (with their shadow) cover, in pixels.
    struct DrawnText {
        std::string name;
        Engine::ScreenRect box;
        Engine::ScreenRect text;
    };
    /// Every label drawn by the last `Draw`, in drawing order (for tests of the layout).
    const std::vector<DrawnText>& DrawnTexts() const { return _drawnTexts; }

private:
    struct Textures;
    struct WidgetPainter;
    void EnsureFont(float baseSize);

    std::unique_ptr<Textures> _textures;
    std::vector<DrawnText> _drawnTexts;
    float _bakedFontSize = 0.0f;
    int _drawCalls = 0;
};

} // namespace Render
