#pragma once

#include "engine/core/asset.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// A picture loaded from an image file: 8-bit RGBA pixels, rows from the top of the picture down.
///
/// Sprites are assets: authored files name them by their path relative to the assets folder
/// ("icons/donut.png"), and one loaded sprite is shared by every widget that shows it. The pixels
/// stay in main memory; a renderer makes its own texture from them. Not copyable.
class Sprite : public Asset {
public:
    /// A sprite from pixels already in memory.
    /// @param pixels width * height * 4 bytes, RGBA, top row first.
    /// @throws std::invalid_argument when the sizes do not match.
    Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels);

    /// Reads a PNG (or any format the image decoder knows) and converts it to RGBA.
    /// @param name the name the sprite goes by.
    /// @throws std::runtime_error naming `file` when it cannot be read or decoded.
    static std::unique_ptr<Sprite> Load(const std::filesystem::path& file, std::string name);

    /// Size in pixels, at least 1 by 1.
    int Width() const { return _width; }
    int Height() const { return _height; }

    /// width * height * 4 bytes, RGBA, top row first.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }

    /// The RGBA bytes of one pixel; (0, 0) is the top-left corner.
    /// @throws std::out_of_range outside the picture.
    const std::uint8_t* PixelAt(int x, int y) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
};

} // namespace Engine
