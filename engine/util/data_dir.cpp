/*
 * Picks the data folder from the flag or the environment, which is read anew on each call, without
 * touching the disk.
 */
#include "engine/util/data_dir.hpp"

#include <cstdlib>
#include <stdexcept>

namespace Engine {

std::filesystem::path DataDir(std::string_view dataDirFlag) {
    if (!dataDirFlag.empty()) {
        return std::filesystem::path(dataDirFlag);
    }
    // An empty value counts as unset, here and for HOME, where it would otherwise give a relative
    // path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        const std::filesystem::path base(xdg);
        if (base.is_absolute()) {
            return base / "blastwater";
        }
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "blastwater";
    }
    throw std::runtime_error("no data folder: pass --data-dir, or set XDG_DATA_HOME or HOME");
}

} // namespace Engine
