#include "engine/util/settings_store.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/util/detail/atomic_file.hpp"
#include "engine/util/storage_sync.hpp"

#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <system_error>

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
    Load();
}

void SettingsStore::Load() {
    std::error_code error;
    if (!std::filesystem::exists(_file, error)) {
        return;
    }
    std::ifstream in(_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        Log::Error("Could not read settings file {}; using defaults", _file.string());
        return;
    }

    std::map<std::string, std::int32_t, std::less<>> values;
    const std::optional<std::string> problem = Parse(text.str(), values);
    if (!problem) {
        _values = std::move(values);
        return;
    }
    std::filesystem::path aside = _file;
    aside += ".corrupt";
    std::filesystem::rename(_file, aside, error);
    if (error) {
        Log::Error("Settings file {} is corrupt ({}) and could not be kept aside ({}); using defaults",
                   _file.string(), *problem, error.message());
    } else {
        Log::Error("Settings file {} is corrupt ({}); kept aside as {}; using defaults", _file.string(),
                   *problem, aside.string());
        StorageSync::Written();
    }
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
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [key, value] : _values) {
        json[key] = value;
    }
    const std::string failure = detail::WriteFileAtomically(
        _file, json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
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
