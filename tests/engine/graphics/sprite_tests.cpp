/*
 * Checks how a sprite gets its size and pixels from a picture file or from raw bytes, and how bad
 * input is reported. The file tests write real PNGs into a folder that the fixture makes before
 * each test and removes afterwards, then load them back. Loading reads only enough to know the
 * size, and the pixels are decoded on first request, so damaged data can surface later than a
 * missing file. The last two tests build sprites directly from bytes and need no folder.
 */
#include "engine/graphics/sprite.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace Engine {
namespace {

// One folder per process and test, so concurrent runs of the suite do not share files.
std::string UniqueName(const std::string& prefix) {
    return prefix + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / UniqueName("bw_sprite_");
        std::filesystem::create_directories(dir);
    }
    // Runs even when an ASSERT ends the test early, so the folder does not outlive a failed test.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
};

TEST_F(SpriteTest, LoadsAPngAsRgbaWithTheTopRowFirst) {
    // 2 x 3 RGB picture: top row red, middle green, bottom blue.
    const unsigned char rgb[] = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255};
    const auto file = dir / "stripes.png";
    // The last argument is the stride: 2 pixels of 3 bytes make 6 bytes per row. The writer
    // returns 0 on failure.
    ASSERT_NE(stbi_write_png(file.string().c_str(), 2, 3, 3, rgb, 2 * 3), 0);

    const auto loaded = Sprite::Load(file, "stripes");
    const Sprite& sprite = *loaded;

    EXPECT_EQ(sprite.Name(), "stripes");
    EXPECT_EQ(sprite.Width(), 2);
    EXPECT_EQ(sprite.Height(), 3);
    // The file has 3 channels, but the sprite holds 4 bytes per pixel: 2 * 3 * 4 = 24.
    ASSERT_EQ(sprite.Pixels().size(), 2u * 3u * 4u);
    const std::uint8_t* top = sprite.PixelAt(1, 0);
    const std::uint8_t* bottom = sprite.PixelAt(0, 2);
    EXPECT_EQ((std::vector<int>{top[0], top[1], top[2], top[3]}), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ((std::vector<int>{bottom[0], bottom[1], bottom[2], bottom[3]}),
              (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(SpriteTest, AMissingOrUndecodableFileGivesAnErrorNamingIt) {
    const auto garbage = dir / "garbage.png";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Load reads it.
    std::ofstream(garbage) << "not a picture";
    for (const auto& file : {dir / "missing.png", garbage}) {
        SCOPED_TRACE(file.string());
        try {
            (void)Sprite::Load(file, "x");
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
    }
}

// A picture whose header is sound but whose data is cut short loads (its size comes from the header)
// and fails only when its pixels are first asked for, naming the file; every call tries again.
TEST_F(SpriteTest, APictureIsDecodedWhenItsPixelsAreFirstAskedFor) {
    std::vector<unsigned char> rgb(64 * 64 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<unsigned char>(i * 37);
    }
    const auto whole = dir / "whole.png";
    ASSERT_NE(stbi_write_png(whole.string().c_str(), 64, 64, 3, rgb.data(), 64 * 3), 0);
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto cut = dir / "cut.png";
    // The header stands at the start of a PNG, so the first half keeps the 64 x 64 size and loses
    // part of the pixel data.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);

    const auto sprite = Sprite::Load(cut, "cut");
    EXPECT_EQ(sprite->Width(), 64);
    EXPECT_EQ(sprite->Height(), 64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            (void)sprite->Pixels();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(cut.string()), std::string::npos) << error.what();
        }
    }
    // The picture was written without alpha, so the decoder fills in 255.
    EXPECT_EQ(Sprite::Load(whole, "whole")->PixelAt(63, 63)[3], 255);
}

TEST(Sprite, PixelsThatDoNotMatchTheSizeAreRefused) {
    EXPECT_THROW(Sprite("s", 2, 2, std::vector<std::uint8_t>(15)), std::invalid_argument);
    // Zero bytes do match 0 x 0, so it is the empty size itself that is refused here.
    EXPECT_THROW(Sprite("s", 0, 0, {}), std::invalid_argument);
}

TEST(Sprite, APixelOutsideThePictureIsAnError) {
    const Sprite sprite("s", 1, 1, {1, 2, 3, 4});
    EXPECT_EQ(sprite.PixelAt(0, 0)[2], 3);
    EXPECT_THROW((void)sprite.PixelAt(1, 0), std::out_of_range);
    EXPECT_THROW((void)sprite.PixelAt(0, -1), std::out_of_range);
}

} // namespace
} // namespace Engine
