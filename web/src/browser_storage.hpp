#pragma once

#include <filesystem>
#include <functional>

namespace Web {

/// DATA_DIR in the browser: a folder of Emscripten's in-memory file system that mirrors the page's
/// IndexedDB storage, so the level (settings.json) and the analytics lines survive a reload.
///
/// `Open` mounts the folder and copies the stored files in; only then may the game read it. Then
/// every write the game reports through `Engine::StorageSync` copies the folder back out, one copy
/// at a time (a write during a copy is followed by one more copy). The files themselves are written
/// exactly as on the desktop, so a corrupt `settings.json` is kept aside and replaced by defaults
/// the same way.
///
/// A failure to read the stored files is reported on the browser's console and the game starts from
/// defaults; a failure to store them is reported there as an error.
/// Main thread only; one per page.
class BrowserStorage {
public:
    /// The folder the game uses as DATA_DIR.
    static constexpr const char* folder = "/data";

    /// Mounts `folder`, starts copying the stored files in, and calls `ready` when they are there
    /// (from a later turn of the browser's event loop). Installs the `Engine::StorageSync` handler.
    static void Open(std::function<void()> ready);

    /// Whether a copy out is running or waiting (a test waits for this before reloading the page).
    static bool Busy();
};

} // namespace Web
