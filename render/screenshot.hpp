#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/vec2.hpp>
#include <vector>

namespace Render {

/// Pixels read back from the framebuffer: 8-bit RGBA, rows from the top of the picture down
/// (as a picture file stores them, unlike OpenGL's bottom-up rows).
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< width * height * 4 bytes

    /// The RGBA bytes at (x, y), (0, 0) the top-left corner. @pre inside the picture (checked).
    const std::uint8_t* At(int x, int y) const;
};

/// Reads the bound framebuffer's colour (the back buffer of the window, after drawing and before
/// the swap). @param size the framebuffer in pixels, both > 0 (checked).
/// Cost: a GPU sync and width * height * 4 bytes.
Screenshot ReadFramebuffer(glm::ivec2 size);

/// Writes `shot` as a PNG file, making missing parent folders.
/// @throws std::runtime_error naming `file` when it cannot be written.
void WritePng(const Screenshot& shot, const std::filesystem::path& file);

} // namespace Render
