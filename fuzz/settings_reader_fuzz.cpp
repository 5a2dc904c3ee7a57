// Fuzzes the settings reader with the bytes of settings.json, and checks what it promises: a
// corrupt file is kept aside byte for byte, a save reads back, and nothing but the file, its
// aside copy and no temporary file is left in the folder.
#include "engine/core/log.hpp"
#include "engine/util/settings_store.hpp"
#include "fuzz/folder_image.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path root = Fuzz::ScratchFolder("bw-fuzz-settings");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::error_code error;
    std::filesystem::remove_all(root, error);
    std::filesystem::create_directories(root, error);
    std::ofstream(root / "settings.json", std::ios::binary) << bytes;

    Engine::LogCapture log;
    Engine::SettingsStore store(root);
    const bool corrupt = !log.Messages(Engine::LogLevel::Error).empty();
    if (corrupt) {
        Require(ReadText(root / "settings.json.corrupt") == bytes);
        Require(!std::filesystem::exists(root / "settings.json"));
    }
    const int level = store.ReadInt("level");
    const int next = level == std::numeric_limits<int>::max() ? 0 : level + 1;
    store.WriteInt("level", next);
    Require(store.Flush());
    Require(Engine::SettingsStore(root).ReadInt("level") == next);
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        (void)entry;
        ++entries;
    }
    Require(entries == (corrupt ? 2u : 1u));
    return 0;
}
