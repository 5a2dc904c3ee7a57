#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <map>
#include <memory>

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
/// - a `Label` as its text in its colour at `fontScale` times `UiRect::ShownScale()` times the
///   base font size, aligned across the rectangle and centred down it, with a soft shadow so it
///   reads over the scene.
///
/// The base font size follows the screen height (`BaseFontSizeFor`), so text is legible on a
/// portrait phone screen and in a landscape window alike. A TrueType font of the system is used
/// when one is found, else Dear ImGui's built-in font.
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

    /// The text size of a label with `fontScale` 1 on a screen of this size, in pixels: a 36th of
    /// the height, between 12 and 96.
    static float BaseFontSizeFor(glm::ivec2 screen);

private:
    struct Textures;
    void EnsureFont(float baseSize);

    std::unique_ptr<Textures> _textures;
    float _bakedFontSize = 0.0f;
    int _drawCalls = 0;
};

} // namespace Render
