#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Scene;

/// Integers by key, kept on the device in `DATA_DIR/settings.json` as one JSON object:
/// `{"level": 3}`.
///
/// - The file is read once, by the constructor. A missing file means every key has its default.
/// - A corrupt file (not JSON, not an object, a value that is not a 32-bit integer, or larger than
///   1 MiB) is reported with one error line in the log, moved aside to the first free name of
///   `settings.json.corrupt`, `settings.json.corrupt.1`, ... (never over anything) so a later
///   `Flush` cannot destroy what it held, and every key has its default. When no name is free, or
///   the move fails, the store never saves over the file (`Flush` reports it and returns false).
/// - A file that cannot be read (no permission, or not a regular file: a FIFO, a device) is
///   reported with one error line and every key has its default; reading never blocks on it.
/// - Temporary files that a process killed while saving left beside the file are removed.
/// - `WriteInt` changes the value in memory only; `Flush` writes the whole store atomically
///   (temporary file in the same folder, flushed to the device, renamed over the old file), so
///   the file on the device is always either the old or the new complete object.
///
/// Main thread only. Lookups are O(log keys); `Flush` costs a file write and an fsync.
class SettingsStore {
public:
    /// The name of the file inside the data folder.
    static constexpr std::string_view fileName = "settings.json";

    /// A store that lives in memory only: nothing is read, `Flush` writes nothing.
    SettingsStore() = default;
    /// The store of `dataDir` (see `DataDir()`); reads `dataDir/settings.json` if it is there.
    /// The folder is created by the first `Flush`, not here.
    explicit SettingsStore(const std::filesystem::path& dataDir);

    /// The value under `key`, or `defaultValue` when there is none.
    int ReadInt(std::string_view key, int defaultValue = 0) const;
    /// Stores `value` under `key` (in memory until `Flush`).
    void WriteInt(std::string_view key, int value);
    /// True when a value is stored under `key`.
    bool Contains(std::string_view key) const;
    /// Removes `key` (in memory until `Flush`).
    void Erase(std::string_view key);

    /// Writes every value to the file, atomically. A failure (disk full, no permission) is
    /// reported with one error line and returns false; the values stay in memory and the old
    /// file stays as it was. A memory-only store returns true and writes nothing.
    bool Flush();

    /// The settings file, or an empty path for a memory-only store.
    const std::filesystem::path& FilePath() const { return _file; }

    /// The scene's store: the one given to `Use`, else a memory-only store made at the first call. Held
    /// by a system of the scene, so every scene has its own. Main thread only.
    static SettingsStore& Of(Scene& scene);
    /// Makes `store` the scene's store (nullptr: a new memory-only one).
    static void Use(Scene& scene, std::shared_ptr<SettingsStore> store);

private:
    void Load();
    void KeepAside(const std::string& problem);

    std::filesystem::path _file;
    bool _keepOff = false;
    std::map<std::string, std::int32_t, std::less<>> _values;
};

} // namespace Engine
