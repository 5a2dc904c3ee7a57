#include "engine/util/settings_store.hpp"

#include "engine/core/file_io.hpp"
#include "engine/core/json_nesting.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/storage_sync.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine {
namespace {

// The scene system that holds a scene's store.
class SceneSettings final : public SceneSystem {
public:
    std::shared_ptr<SettingsStore> store = std::make_shared<SettingsStore>();
};

SceneSettings& SettingsOf(Scene& scene) {
    if (SceneSettings* settings = scene.GetSystem<SceneSettings>()) {
        return *settings;
    }
    return scene.AddSystem<SceneSettings>();
}

// What is wrong with the file's text, or nothing when it holds a valid settings object.
std::optional<std::string> Parse(const std::string& text,
                                 std::map<std::string, std::int32_t, std::less<>>& out) {
    if (const auto tooDeep = FindTooDeepNesting(text)) {
        return "not valid settings: " + tooDeep->Describe(maxJsonNesting);
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::string("not valid JSON: ") + error.what();
    }
    if (!json.is_object()) {
        return std::string("not a JSON object");
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        const nlohmann::json& value = it.value();
        const bool isInteger = value.is_number_integer();
        if (isInteger && value.is_number_unsigned() &&
            value.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return "the value of \"" + it.key() + "\" is out of the 32-bit range";
        }
        if (!isInteger) {
            return "the value of \"" + it.key() + "\" is not an integer";
        }
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
            return "the value of \"" + it.key() + "\" is out of the 32-bit range";
        }
        out[it.key()] = static_cast<std::int32_t>(number);
    }
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(const std::filesystem::path& dataDir) : _file(dataDir / fileName) {
    // A game killed while it saved left its temporary file; nothing will ever finish it.
    RemoveStaleTemporaryFiles(_file);
    Load();
}

namespace {

// The settings are a handful of integers; a file far larger is not ours to read whole.
constexpr std::size_t maxSettingsBytes = 1 << 20;
// Names tried for keeping a corrupt file aside: settings.json.corrupt, then .corrupt.1 and on.
constexpr int asideNames = 100;

// Renames `from` to `to` unless `to` exists (of any kind). False with errno set otherwise.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
#endif
    // Without the no-replace rename (another system, a file system without it): a new hard link
    // fails on a taken name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        return ::unlink(from.c_str()) == 0;
    }
    if (errno == EEXIST) {
        return false;
    }
    // Nor hard links (the browser's file system in memory, which only this game writes): a look
    // before the rename keeps what is there.
    struct stat taken {};
    if (::lstat(to.c_str(), &taken) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

void SettingsStore::Load() {
    std::error_code error;
    const auto status = std::filesystem::status(_file, error);
    if (!std::filesystem::exists(status)) {
        return;
    }
    std::string text;
    const bool oversized = std::filesystem::is_regular_file(status) &&
                           std::filesystem::file_size(_file, error) > maxSettingsBytes && !error;
    std::optional<std::string> problem;
    if (oversized) {
        problem = "larger than " + std::to_string(maxSettingsBytes) + " bytes";
    } else if (const std::string failure = ReadRegularFile(_file, maxSettingsBytes, text); !failure.empty()) {
        // Not corrupt, only unreadable (a FIFO, a device, no permission): nothing is moved.
        Log::Error("Could not read settings file {}: {}; using defaults", _file.string(), failure);
        return;
    }
    std::map<std::string, std::int32_t, std::less<>> values;
    if (!problem) {
        problem = Parse(text, values);
    }
    if (!problem) {
        _values = std::move(values);
        return;
    }
    KeepAside(*problem);
}

void SettingsStore::KeepAside(const std::string& problem) {
    std::string lastError = "no free name";
    for (int i = 0; i < asideNames; ++i) {
        std::filesystem::path aside = _file;
        aside += i == 0 ? std::string(".corrupt") : ".corrupt." + std::to_string(i);
        if (RenameWithoutReplacing(_file, aside)) {
            Log::Error("Settings file {} is corrupt ({}); kept aside as {}; using defaults", _file.string(),
                       problem, aside.string());
            StorageSync::Written();
            return;
        }
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) {
            lastError = std::strerror(errno);
            break;
        }
    }
    // Saving now would destroy the bytes that could not be kept: this store stays away from the file.
    _keepOff = true;
    Log::Error("Settings file {} is corrupt ({}) and could not be kept aside ({}); using defaults, and the "
               "settings will not be saved over it",
               _file.string(), problem, lastError);
}

int SettingsStore::ReadInt(std::string_view key, int defaultValue) const {
    const auto it = _values.find(key);
    return it != _values.end() ? it->second : defaultValue;
}

void SettingsStore::WriteInt(std::string_view key, int value) {
    const auto it = _values.find(key);
    if (it != _values.end()) {
        it->second = value;
    } else {
        _values.emplace(std::string(key), value);
    }
}

bool SettingsStore::Contains(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void SettingsStore::Erase(std::string_view key) {
    if (const auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
    }
}

bool SettingsStore::Flush() {
    if (_file.empty()) {
        return true;
    }
    if (_keepOff) {
        Log::Error("Could not save settings: {} holds corrupt settings that could not be kept aside",
                   _file.string());
        return false;
    }
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        json[key] = value;
    }
    const std::string failure =
        WriteFileAtomically(_file, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    if (!failure.empty()) {
        Log::Error("Could not save settings: {}", failure);
        return false;
    }
    StorageSync::Written();
    return true;
}

SettingsStore& SettingsStore::Of(Scene& scene) {
    return *SettingsOf(scene).store;
}

void SettingsStore::Use(Scene& scene, std::shared_ptr<SettingsStore> store) {
    SettingsOf(scene).store = store ? std::move(store) : std::make_shared<SettingsStore>();
}

} // namespace Engine
