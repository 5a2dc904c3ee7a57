#pragma once

#include <functional>

namespace Engine {

/// How a platform learns that the game changed a file of DATA_DIR (see `DataDir`).
///
/// On the desktop the files are the storage, and nothing is installed here. In the browser DATA_DIR
/// is a file system in memory that the platform copies into the browser's own storage; it installs a
/// handler, and every writer (`SettingsStore`, `JsonLinesAnalytics`) calls `Written` once its write
/// has succeeded, so the copy follows each write as the desktop's files do.
///
/// Main thread only.
class StorageSync {
public:
    /// Installs `handler` (empty: none) and returns the previous one.
    static std::function<void()> SetHandler(std::function<void()> handler);
    /// Tells the platform that a file of DATA_DIR changed: calls the handler, if any. The handler
    /// may start asynchronous work but must not call back into the writer.
    static void Written();
};

} // namespace Engine
