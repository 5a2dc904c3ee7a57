/*
 * Mirrors a folder of the in-memory file system to IndexedDB. `Open` stores the callback, installs
 * the write handler and starts the mount; the copy in finishes later on the JavaScript side, which
 * calls back into C++ to run the callback. From then on each reported write asks for a copy out,
 * with the state of the copies kept in `Module.bwStorage`.
 */
#include "web/src/browser_storage.hpp"

#include "engine/util/storage_sync.hpp"

#include <emscripten.h>
#include <utility>

namespace Web {
namespace {

std::function<void()>& ReadyCallback() {
    static std::function<void()> ready;
    return ready;
}

} // namespace
} // namespace Web

// The file system calls live on the JavaScript side; these are the two ends of it. (JavaScript,
// which clang-format would mangle.)
// clang-format off
EM_JS(void, bw_storage_mount, (const char* folder), {
    const path = UTF8ToString(folder);
    FS.mkdirTree(path);
    FS.mount(IDBFS, {}, path);
    Module.bwStorage = { folder: path, busy: false, again: false };
    FS.syncfs(true, function(error) {
        if (error) {
            console.warn("Blastwater: the saved progress could not be read (" + error + "); starting afresh");
        }
        // Called after a failed read too, since otherwise the game would never start.
        _bw_storage_ready();
    });
});

EM_JS(void, bw_storage_store, (), {
    const storage = Module.bwStorage;
    if (storage.busy) {
        // A flag, not a count: three writes during one copy lead to a single further copy, which
        // takes in all of them.
        storage.again = true;
        return;
    }
    storage.busy = true;
    const copy = function() {
        FS.syncfs(false, function(error) {
            if (error) {
                console.error("Blastwater: the progress could not be saved (" + error + ")");
            }
            if (storage.again) {
                storage.again = false;
                // `busy` stays true across the follow-up copy, so a caller waiting for it to clear
                // also waits for the later writes.
                copy();
            } else {
                storage.busy = false;
            }
        });
    };
    copy();
});

EM_JS(int, bw_storage_busy, (), { return Module.bwStorage && Module.bwStorage.busy ? 1 : 0; });
// clang-format on

extern "C" EMSCRIPTEN_KEEPALIVE void bw_storage_ready() {
    // The stored callback is emptied before it runs, so a second call would find nothing to start.
    if (auto ready = std::exchange(Web::ReadyCallback(), {})) {
        ready();
    }
}

namespace Web {

void BrowserStorage::Open(std::function<void()> ready) {
    ReadyCallback() = std::move(ready);
    Engine::StorageSync::SetHandler([] { bw_storage_store(); });
    bw_storage_mount(folder);
}

bool BrowserStorage::Busy() {
    return bw_storage_busy() != 0;
}

} // namespace Web
