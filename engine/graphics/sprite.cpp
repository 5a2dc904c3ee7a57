#include "engine/graphics/sprite.hpp"

#include "engine/core/asset_store.hpp"
#include "engine/core/describe.hpp"
#include "engine/core/file_io.hpp"

#include <limits>
#include <memory>
#include <stdexcept>

// The decoder is compiled into this file with internal linkage, so the engine needs no image
// library at link time and cannot clash with another copy of the decoder in a program.
//
// Pictures are authored content: only the PNG decoder is compiled in (a ".png" of another format
// is refused, not handed to a decoder of less tested formats), and a picture may be at most 8192
// pixels a side, so a small file cannot ask for gigabytes of pixels.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

namespace Engine {
namespace {

// Authored files refer to pictures by path ("icons/donut.png"); the store loads each file once.
[[maybe_unused]] const bool pngKindRegistered = [] {
    AssetStore::RegisterDefaultKind(".png",
                                    [](const std::filesystem::path& file, const std::string& assetPath,
                                       AssetStore&) -> std::unique_ptr<Asset> {
                                        return Sprite::Load(file,
                                                            std::filesystem::path(assetPath).stem().string());
                                    });
    return true;
}();

} // namespace

// Reflection names the type of sprite references; the pixels themselves are not members.
BW_DESCRIBE(Sprite, Asset) {
    d.ReadOnly("width", &Sprite::Width).ReadOnly("height", &Sprite::Height);
}

Sprite::Sprite(std::string name, int width, int height, std::vector<std::uint8_t> pixels)
    : Asset(std::move(name)), _width(width), _height(height), _pixels(std::move(pixels)) {
    if (width <= 0 || height <= 0 ||
        _pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        throw std::invalid_argument("sprite '" + Name() + "': " + std::to_string(_pixels.size()) +
                                    " bytes do not make a " + std::to_string(width) + "x" +
                                    std::to_string(height) + " RGBA picture");
    }
}

Sprite::Sprite(FromFile, std::string name, int width, int height, Encoded encoded)
    : Asset(std::move(name)), _width(width), _height(height), _fromFile(true), _encoded(std::move(encoded)) {}

std::unique_ptr<Sprite> Sprite::Load(const std::filesystem::path& file, std::string name) {
    Encoded encoded{file, {}};
    std::string bytes;
    if (const std::string failure = ReadRegularFile(file, 64 << 20, bytes); !failure.empty()) {
        throw std::runtime_error("cannot load image '" + file.string() + "': " + failure);
    }
    encoded.bytes.assign(bytes.begin(), bytes.end());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The decoder takes an int for the length; a picture that large is no sprite.
    if (encoded.bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !stbi_info_from_memory(encoded.bytes.data(), static_cast<int>(encoded.bytes.size()), &width, &height,
                               &channels) ||
        width <= 0 || height <= 0) {
        const char* reason = stbi_failure_reason();
        throw std::runtime_error("cannot load image '" + file.string() +
                                 "': " + (reason ? reason : "not a picture the decoder knows"));
    }
    return std::unique_ptr<Sprite>(
        new Sprite(FromFile{}, std::move(name), width, height, std::move(encoded)));
}

const std::vector<std::uint8_t>& Sprite::Pixels() const {
    if (_fromFile) {
        std::call_once(_decoded, [this] { _Decode(); });
    }
    return _pixels;
}

void Sprite::_Decode() const {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(_encoded.bytes.data(), static_cast<int>(_encoded.bytes.size()), &width, &height,
                              &channels, STBI_rgb_alpha),
        stbi_image_free);
    if (!pixels || width != _width || height != _height) {
        const char* reason = pixels ? "its size differs from its header" : stbi_failure_reason();
        throw std::runtime_error("cannot decode image '" + _encoded.file.string() +
                                 "': " + (reason ? reason : "unknown decoder error"));
    }
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    _pixels.assign(pixels.get(), pixels.get() + size);
    _encoded = Encoded{};
}

const std::uint8_t* Sprite::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        throw std::out_of_range("sprite '" + Name() + "': pixel (" + std::to_string(x) + ", " +
                                std::to_string(y) + ") is outside its " + std::to_string(_width) + "x" +
                                std::to_string(_height) + " picture");
    }
    return &Pixels()[(static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) +
                      static_cast<std::size_t>(x)) *
                     4];
}

} // namespace Engine
