/*
 * Copies the bound framebuffer into a top-down RGBA picture and encodes such a picture as PNG
 * through stb_image_write, whose implementation is compiled here with internal linkage.
 */
#include "render/screenshot.hpp"

#include "engine/core/assert.hpp"

#include <algorithm>
#include <cstring>
#include <epoxy/gl.h>
#include <stdexcept>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace Render {

const std::uint8_t* Screenshot::At(int x, int y) const {
    BW_ASSERT(x >= 0 && y >= 0 && x < width && y < height,
              "Screenshot::At: the pixel is outside the picture");
    // In a picture 10 pixels wide, (3, 2) is pixel 2 * 10 + 3 = 23, so its bytes start at 92.
    return pixels.data() +
           (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
}

Screenshot ReadFramebuffer(glm::ivec2 size) {
    BW_ASSERT(size.x > 0 && size.y > 0, "ReadFramebuffer needs a positive size");
    Screenshot shot;
    shot.width = size.x;
    shot.height = size.y;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(size.y));
    // The row stride used here has no padding; an alignment of 8 would pad rows of odd width and
    // overrun the buffer. The setting stays on the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    shot.pixels.resize(bottomUp.size());
    for (int y = 0; y < size.y; ++y) {
        // With a height of 3, row 0 of the picture comes from row 2 of the buffer, and row 2 from
        // row 0.
        std::memcpy(shot.pixels.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(size.y - 1 - y) * row, row);
    }
    // The window's alpha is whatever blending left there; a picture of it is opaque.
    for (std::size_t i = 3; i < shot.pixels.size(); i += 4) {
        shot.pixels[i] = 255;
    }
    return shot;
}

void WritePng(const Screenshot& shot, const std::filesystem::path& file) {
    BW_ASSERT(shot.width > 0 && shot.height > 0 &&
                  shot.pixels.size() ==
                      static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height) * 4,
              "WritePng: the screenshot's pixels do not match its size");
    // A folder that cannot be made is not reported here: the write below then fails and throws.
    std::error_code ignored;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    if (stbi_write_png(file.string().c_str(), shot.width, shot.height, 4, shot.pixels.data(),
                       shot.width * 4) == 0) {
        throw std::runtime_error("cannot write the screenshot " + file.string());
    }
}

} // namespace Render
