#pragma once

#include "engine/core/asset.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

/// A picture loaded from an image file: 8-bit RGBA pixels, rows from the top of the picture down.
///
/// Sprites are assets: authored files name them by their path relative to the assets folder
/// ("icons/donut.png"), and one loaded sprite is shared by every widget that shows it. A sprite
/// loaded from a file reads only the picture's header at load (its size, and that it is a picture
/// at all) and decodes the pixels the first time they are asked for, which is when a renderer
/// first draws it: a run that draws nothing (headless) decodes nothing. The pixels stay in main
/// memory; a renderer makes its own texture from them. Not copyable.
class Sprite : public Asset {
public:
    /// A sprite from pixels already in memory.
    /// @param pixels width * height * 4 bytes, RGBA, top row first.
    /// @throws std::invalid_argument when the sizes do not match.
    Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels);

    /// Reads a PNG (or any format the image decoder knows); its pixels are decoded to RGBA at their
    /// first use.
    /// @param name the name the sprite goes by.
    /// @throws std::runtime_error naming `file` when it cannot be read or its header is not that of
    /// a picture the decoder knows.
    static std::unique_ptr<Sprite> Load(const std::filesystem::path& file, std::string name);

    /// Size in pixels, at least 1 by 1.
    int Width() const { return _width; }
    int Height() const { return _height; }

    /// width * height * 4 bytes, RGBA, top row first. The first call decodes a loaded picture (safe
    /// from several threads at once); the reference stays valid while the sprite lives.
    /// @throws std::runtime_error naming the file when its picture data is broken; a later call
    /// tries again.
    const std::vector<std::uint8_t>& Pixels() const;

    /// The RGBA bytes of one pixel; (0, 0) is the top-left corner.
    /// @throws std::out_of_range outside the picture.
    const std::uint8_t* PixelAt(int x, int y) const;

private:
    struct Encoded {
        std::filesystem::path file;
        std::vector<std::uint8_t> bytes;
    };
    struct FromFile {};
    Sprite(FromFile, std::string name, int width, int height, Encoded encoded);
    void _Decode() const;

    int _width = 0;
    int _height = 0;
    const bool _fromFile = false;
    // The file's bytes until they are decoded.
    mutable Encoded _encoded;
    mutable std::vector<std::uint8_t> _pixels;
    mutable std::once_flag _decoded;
};

} // namespace Engine
