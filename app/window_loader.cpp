/*
 * Picks the function that runs the windowed game: the linked-in one when BW_WINDOW_MODULE_FILE is
 * undefined, otherwise a symbol from a shared module found at run time. A success is cached for
 * later calls. A failure throws and caches nothing, so the next call searches again.
 */
#include "app/window_loader.hpp"

#ifdef BW_WINDOW_MODULE_FILE
#include <dlfcn.h>
#endif
#include <string>

Render::WindowedPlayFunction LoadWindowedPlay([[maybe_unused]] const std::filesystem::path& program) {
#ifndef BW_WINDOW_MODULE_FILE
    return &BlastwaterPlayWindowed;
#else
    namespace fs = std::filesystem;
    static Render::WindowedPlayFunction loaded = nullptr;
    if (loaded != nullptr) {
        return loaded;
    }
    const fs::path folder = program.parent_path();
    std::string tried;
    for (const fs::path& file :
         {folder / BW_WINDOW_MODULE_FILE,
          (folder / BW_WINDOW_MODULE_INSTALLED_DIR / BW_WINDOW_MODULE_FILE).lexically_normal()}) {
        // With an error code, a path that cannot be examined counts as missing instead of
        // throwing.
        std::error_code error;
        if (!fs::is_regular_file(file, error)) {
            tried += (tried.empty() ? "" : ", ") + file.string();
            continue;
        }
        // Everything now, so that a module that does not fit this program fails here, not later.
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A file that exists but does not load ends the search; the second place is not tried.
        if (module == nullptr) {
            const char* reason = dlerror();
            throw WindowLoadError("cannot load " + file.string() + ": " +
                                  (reason ? reason : "no reason given"));
        }
        void* symbol = dlsym(module, Render::windowedPlaySymbol);
        if (symbol == nullptr) {
            dlclose(module);
            throw WindowLoadError(file.string() + " is not this game's window module (it has no " +
                                  Render::windowedPlaySymbol + ")");
        }
        // The handle stays open because this pointer leads into the module's code.
        loaded = reinterpret_cast<Render::WindowedPlayFunction>(symbol);
        return loaded;
    }
    throw WindowLoadError("the window module is missing (looked for " + tried + ")");
#endif
}
