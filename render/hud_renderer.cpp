/*
 * Draws a scene's running UI widgets over the frame through Dear ImGui, used only for its draw
 * list, fonts and OpenGL backend. `Draw` first settles the font, then opens an ImGui frame and
 * lets a `WidgetPainter` add shapes and text for each running `UiRect`. It then renders the list
 * and has `Textures` drop what the frame did not use. ImGui's context is global, so one renderer
 * exists at a time, and its construction, drawing and destruction need the GL context current.
 */
#include "render/hud_renderer.hpp"

#include "engine/core/assert.hpp"
#include "engine/core/scene.hpp"
#include "engine/graphics/sprite.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "render/detail/glsl_dialect.hpp"

#include <algorithm>
#include <backends/imgui_impl_opengl3.h>
#include <cfloat>
#include <cmath>
#include <epoxy/gl.h>
#include <filesystem>
#include <imgui.h>
#include <string_view>
#include <vector>

namespace Render {
namespace {

// Bold sans fonts that Debian's common font packages install; the first one present is used.
constexpr const char* fontCandidates[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Fonts are rasterised larger than the base size, so the large labels (titles at twice the base)
// stay sharp.
constexpr float fontOversize = 2.0f;

// Scales only the alpha by `alphaFactor`, then clamps, since the result packs each channel into 8
// bits. An alpha of 0.8 at factor 0.5 becomes 0.4, stored as 102.
ImU32 ToColor(const Engine::Color& color, float alphaFactor = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
               std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a * alphaFactor, 0.0f, 1.0f)));
}

ImVec2 ToIm(glm::vec2 v) {
    return {v.x, v.y};
}

} // namespace

// Keeps one GL texture per sprite, keyed by instance id. `For` uploads on first use and marks the
// entry; `Sweep` clears the marks after each frame, so a sprite that skips a frame is uploaded
// again when it returns. Pixels changed while an entry lives are not picked up.
struct HudRenderer::Textures {
    struct Entry {
        Engine::Ref<Engine::Sprite> sprite;
        GLuint texture = 0;
        bool used = false;
    };
    std::map<std::uint64_t, Entry> bySprite;

    GLuint For(const Engine::Sprite& sprite) {
        // A sprite not seen before gets a fresh entry with texture 0, a name GL never generates,
        // and so falls into the upload below.
        Entry& entry = bySprite[sprite.InstanceId()];
        entry.used = true;
        if (entry.texture == 0) {
            entry.sprite = Engine::Ref<Engine::Sprite>(const_cast<Engine::Sprite*>(&sprite));
            glGenTextures(1, &entry.texture);
            glBindTexture(GL_TEXTURE_2D, entry.texture);
            // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, without
            // which the texture would be incomplete.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // Clamping keeps linear filtering from blending in the opposite edge at the border.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Reads tightly packed rows of four bytes per pixel, so `Pixels()` must hold width ×
            // height × 4 bytes: 8192 for a 64 × 32 sprite.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite.Width(), sprite.Height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, sprite.Pixels().data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        return entry.texture;
    }

    /// Frees the textures of sprites that are gone or were not drawn in the frame.
    void Sweep() {
        for (auto it = bySprite.begin(); it != bySprite.end();) {
            if (!it->second.sprite || !it->second.used) {
                glDeleteTextures(1, &it->second.texture);
                it = bySprite.erase(it);
            } else {
                it->second.used = false;
                ++it;
            }
        }
    }

    void Clear() {
        for (auto& [id, entry] : bySprite) {
            glDeleteTextures(1, &entry.texture);
        }
        bySprite.clear();
    }
};

/// Draws one widget after another into Dear ImGui's draw list.
struct HudRenderer::WidgetPainter {
    // `Draw` fills these fields by position, so their order has to match the initialiser there.
    // The references are good for one frame only: a font rebuild replaces the `ImFont`.
    ImDrawList& draw;
    ImFont& font;
    Textures& textures;
    glm::vec2 screen;
    float baseSize;
    std::vector<DrawnText>& texts;

    // Paints one object's widgets from back to front: images, or a plain button face, then
    // sliders, then labels. A component that is not running is passed over, and a box without area
    // draws nothing.
    void Paint(const Engine::UiRect& rect) {
        const Engine::SceneObject& object = rect.GetObject();
        const Engine::ScreenRect box = rect.ScreenRectIn(screen);
        if (box.Width() <= 0.0f || box.Height() <= 0.0f) {
            return;
        }
        // Radii are authored in the UI's offset units; a scale punch scales them with the box.
        const float unit = Engine::UiCanvas::UnitAt(object, screen) * std::abs(rect.ShownScale().y);
        const Engine::Ref<Engine::Button> button = object.Find<Engine::Button>();
        const bool isButton = button && button->IsRunning();
        // The dimming reaches images and the plain button face; sliders and labels keep their own
        // colours.
        const float dim = isButton && !button->interactable ? 0.5f : 1.0f;
        // Thirty percent of the height, capped by the font size so that tall buttons do not turn
        // into blobs: height 60 at a base size of 20 gives min(18, 12) = 12.
        const float buttonRounding = std::min(box.Height() * 0.3f, baseSize * 0.6f);

        bool hasImage = false;
        for (const Engine::Ref<Engine::Image>& image : object.FindAll<Engine::Image>()) {
            if (image->IsRunning()) {
                hasImage = true;
                // A radius set on the image wins; otherwise a button's image takes the button
                // rounding and other images stay square.
                const float rounding = image->cornerRadius > 0.0f ? image->cornerRadius * unit
                                       : isButton                 ? buttonRounding
                                                                  : 0.0f;
                PaintImage(*image, box, rounding, dim);
            }
        }
        // A button with no running image would have no face, so it gets a filled and outlined one.
        if (isButton && !hasImage) {
            draw.AddRectFilled(ToIm(box.min), ToIm(box.max), ToColor({0.96f, 0.62f, 0.16f, 1.0f}, dim),
                               buttonRounding);
            draw.AddRect(ToIm(box.min), ToIm(box.max), ToColor({0.45f, 0.25f, 0.05f, 1.0f}, dim),
                         buttonRounding, 0, std::max(1.0f, baseSize * 0.08f));
        }
        for (const Engine::Ref<Engine::Slider>& slider : object.FindAll<Engine::Slider>()) {
            if (slider->IsRunning()) {
                PaintSlider(*slider, box);
            }
        }
        for (const Engine::Ref<Engine::Label>& label : object.FindAll<Engine::Label>()) {
            if (label->IsRunning() && !label->text.empty()) {
                PaintLabel(*label, box, std::abs(rect.ShownScale().y));
            }
        }
    }

    void PaintImage(const Engine::Image& image, const Engine::ScreenRect& box, float rounding, float dim) {
        // Half the shorter side is the largest radius that fits: a 200 × 40 box asked for 30 gets
        // 20, a pill shape.
        rounding = std::min(rounding, 0.5f * std::min(box.Width(), box.Height()));
        if (const Engine::Sprite* sprite = image.sprite.Get()) {
            // The GL name is widened to pointer size first, as `ImTextureID` may be a pointer
            // type.
            const auto texture =
                reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(textures.For(*sprite)));
            draw.AddImageRounded(texture, ToIm(box.min), ToIm(box.max), ImVec2(0, 0), ImVec2(1, 1),
                                 ToColor(image.color, dim), rounding);
        } else {
            draw.AddRectFilled(ToIm(box.min), ToIm(box.max), ToColor(image.color, dim), rounding);
        }
    }

    void PaintSlider(const Engine::Slider& slider, const Engine::ScreenRect& box) {
        const float radius = box.Height() * 0.5f;
        draw.AddRectFilled(ToIm(box.min), ToIm(box.max), ToColor({0.08f, 0.1f, 0.16f, 0.55f}), radius);
        const float fraction = std::clamp(slider.NormalizedValue(), 0.0f, 1.0f);
        if (fraction > 0.0f) {
            // The fill is at least as wide as the bar is high, so its round ends keep their shape:
            // 5% of a 200 × 20 bar is 10 wide and becomes 20. At zero there is no fill.
            const glm::vec2 fillMax(box.min.x + std::max(box.Width() * fraction, box.Height()), box.max.y);
            draw.AddRectFilled(ToIm(box.min), ToIm(fillMax), ToColor(slider.fillColor), radius);
        }
    }

    /// Each line of the text aligned across the box on its own; the lines together centred down it.
    void PaintLabel(const Engine::Label& label, const Engine::ScreenRect& box, float shownScale) {
        const float size = baseSize * std::max(label.fontScale, 0.0f) * shownScale;
        // Text below one pixel is skipped and leaves no entry in `texts`; a negative `fontScale`
        // counts as 0 and ends here as well.
        if (size < 1.0f) {
            return;
        }
        const std::string_view text = label.text;
        std::vector<std::string_view> lines;
        // Splits at each newline and keeps empty lines, which still take up height: "a\n\nb" gives
        // three lines, and a trailing newline adds an empty one. The pieces are views into the
        // label's text, not copies.
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(
                text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) {
                break;
            }
            start = end + 1;
        }
        const float lineHeight = size;
        // Half the block's height above the centre: three lines of size 20 around y = 100 start at
        // 70.
        float y = box.Center().y - lineHeight * static_cast<float>(lines.size()) * 0.5f;
        // The height is known already; the inverted horizontal range lets the first line set both
        // sides.
        Engine::ScreenRect drawn{{FLT_MAX, y}, {-FLT_MAX, y + lineHeight * static_cast<float>(lines.size())}};
        const float shadow = std::max(1.0f, size * 0.06f);
        for (const std::string_view line : lines) {
            const char* begin = line.data();
            const char* end = begin + line.size();
            // Measured without wrapping, so a line wider than the box sticks out rather than
            // breaking.
            const float width = font.CalcTextSizeA(size, FLT_MAX, 0.0f, begin, end).x;
            float x = box.min.x;
            if (label.alignment == Engine::Label::Alignment::Center) {
                x = box.Center().x - width * 0.5f;
            } else if (label.alignment == Engine::Label::Alignment::Right) {
                x = box.max.x - width;
            }
            // The shadow goes in first so the text covers it, and its alpha follows the label's so
            // both fade together.
            draw.AddText(&font, size, ImVec2(x + shadow, y + shadow),
                         ToColor({0.0f, 0.0f, 0.0f, 0.5f * label.color.a}), begin, end);
            draw.AddText(&font, size, ImVec2(x, y), ToColor(label.color), begin, end);
            drawn.min.x = std::min(drawn.min.x, x);
            drawn.max.x = std::max(drawn.max.x, x + width + shadow);
            y += lineHeight;
        }
        texts.push_back({label.GetObject().Name(), box, drawn});
    }
};

HudRenderer::HudRenderer() : _textures(std::make_unique<Textures>()) {
    // ImGui keeps its current context in a global; a second renderer would replace it under the
    // first.
    BW_ASSERT(ImGui::GetCurrentContext() == nullptr, "only one HudRenderer may exist at a time");
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log files: the HUD has no windows to remember.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui_ImplOpenGL3_Init(detail::GlslVersionLine());
}

HudRenderer::~HudRenderer() {
    // GL textures are freed while the GL context still exists, and the backend shuts down before
    // the ImGui context that holds its data.
    _textures->Clear();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

float HudRenderer::BaseFontSizeFor(glm::ivec2 screen) {
    return baseFontUnits * Engine::UiCanvas::UnitFor(glm::vec2(screen));
}

// Bakes the font again only when the wanted size has moved by about a tenth or more, so small
// resizes do not rebuild the atlas: baked at 40, a wish for 43 keeps it and 45 replaces it. Must
// run outside an ImGui frame, during which the atlas is locked.
void HudRenderer::EnsureFont(float baseSize) {
    const float wanted = std::round(baseSize * fontOversize);
    if (_bakedFontSize > 0.0f && std::abs(wanted - _bakedFontSize) < 0.1f * _bakedFontSize) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    ImFont* font = nullptr;
    for (const char* path : fontCandidates) {
        // With an error code, `exists` reports failure as false instead of throwing, and the next
        // path is tried.
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            font = io.Fonts->AddFontFromFileTTF(path, wanted);
            if (font != nullptr) {
                break;
            }
        }
    }
    if (font == nullptr) {
        // The built-in font is a pixel font drawn for 13 pixels: whole multiples keep it crisp.
        ImFontConfig config;
        // A wanted 40 is about 3.08 times 13, which rounds to 3 and bakes at 39.
        config.SizePixels = 13.0f * std::max(1.0f, std::round(wanted / 13.0f));
        io.Fonts->AddFontDefault(&config);
    }
    io.Fonts->Build();
    // On the first bake the backend has no font texture yet and makes it in its own `NewFrame`;
    // later bakes must replace the old one here.
    if (_bakedFontSize > 0.0f) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    _bakedFontSize = wanted;
}

void HudRenderer::Draw(const Engine::Scene& scene, glm::ivec2 screen, float deltaTime) {
    BW_ASSERT(screen.x > 0 && screen.y > 0, "HudRenderer::Draw needs a screen of positive size");
    const float baseSize = BaseFontSizeFor(screen);
    EnsureFont(baseSize);

    ImGuiIO& io = ImGui::GetIO();
    // With a framebuffer scale of 1, one ImGui unit is one pixel of `screen`.
    io.DisplaySize = ImVec2(static_cast<float>(screen.x), static_cast<float>(screen.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui requires a positive time step, so a paused frame with 0 passes 1/60 instead.
    io.DeltaTime = deltaTime > 0.0f ? deltaTime : 1.0f / 60.0f;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();

    _drawnTexts.clear();
    // The background list needs no ImGui window. Both it and the current font are fetched after
    // `NewFrame`, which sets them up for this frame.
    WidgetPainter painter{*ImGui::GetBackgroundDrawList(),
                          *ImGui::GetFont(),
                          *_textures,
                          glm::vec2(screen),
                          baseSize,
                          _drawnTexts};
    // Rects are painted in the order the scene returns them, so later ones cover earlier ones.
    for (const Engine::Ref<Engine::UiRect>& rect : scene.FindComponents<Engine::UiRect>()) {
        if (rect->IsRunning()) {
            painter.Paint(*rect);
        }
    }

    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    _drawCalls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) {
        for (const ImDrawCmd& command : data->CmdLists[i]->CmdBuffer) {
            // Commands without indices draw nothing and are not counted.
            _drawCalls += command.ElemCount > 0 ? 1 : 0;
        }
    }
    ImGui_ImplOpenGL3_RenderDrawData(data);
    // Has to follow the rendering, since the draw commands name textures that the sweep may
    // delete.
    _textures->Sweep();
}

} // namespace Render
