#include "../util/temp_folder.hpp"
#include "engine/core/file_io.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

using Engine::ReadRegularFile;

// A file is read whole in as few calls as its size allows, up to its limit and no further: a
// file exactly at the limit is read, one byte more is refused, and nothing is lost at any size.
TEST(ReadRegularFile, ReadsEveryByteUpToTheLimitAndRefusesOneMore) {
    Engine::testing::TempFolder folder;
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool read;
    };
    const Case cases[] = {
        {0, 16, true}, {1, 16, true}, {15, 16, true}, {16, 16, true}, {17, 16, false}, {0, 0, true}, {1, 0, false},
        {4095, 1 << 20, true}, {4096, 1 << 20, true}, {4097, 1 << 20, true}, {100'000, 1 << 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, limit " + std::to_string(c.limit));
        const auto file = folder.Path() / "file.bin";
        std::string written(c.size, '\0');
        for (std::size_t i = 0; i < written.size(); ++i) {
            written[i] = static_cast<char>('a' + i % 26);
        }
        std::ofstream(file, std::ios::binary) << written;
        std::string out = "left over";
        const std::string failure = ReadRegularFile(file, c.limit, out);
        if (c.read) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(out, written);
        } else {
            EXPECT_NE(failure.find("is larger than"), std::string::npos) << failure;
        }
    }
}

#ifdef __linux__
// A file the system makes as it is read says it has no size, yet has text: it is read whole.
TEST(ReadRegularFile, AFileThatSaysItIsEmptyButIsNotIsReadWhole) {
    std::string out;
    ASSERT_EQ(ReadRegularFile("/proc/self/status", 1 << 20, out), "");
    EXPECT_NE(out.find("Name:"), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}
#endif

} // namespace
