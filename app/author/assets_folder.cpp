/*
 * Finds the folder a command works in and turns file paths into paths relative to it. Paths are
 * made absolute and link-free where possible before parents are climbed or two paths are compared,
 * so the result does not depend on how a path was spelled. Folder checks take an error code, so a
 * folder that cannot be examined counts as absent.
 */
#include "app/author/assets_folder.hpp"

#include "app/author/author_usage_error.hpp"

#include <system_error>

namespace fs = std::filesystem;

namespace Author {

namespace {

fs::path Canonical(const fs::path& path) {
    std::error_code error;
    // Unlike canonical, weakly_canonical accepts a path whose tail does not exist.
    fs::path result = fs::weakly_canonical(fs::absolute(path), error);
    return error ? fs::absolute(path) : result;
}

std::optional<fs::path> FindUpwards(fs::path start) {
    for (fs::path folder = Canonical(start);; folder = folder.parent_path()) {
        const fs::path candidate = folder / "assets";
        std::error_code error;
        if (fs::is_directory(candidate / "settings", error)) {
            return candidate;
        }
        // The root is its own parent, so the climb ends once the root has been tried.
        if (folder == folder.parent_path()) {
            return std::nullopt;
        }
    }
}

} // namespace

fs::path AssetsFolderFor(const fs::path& file, const std::optional<fs::path>& given) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) {
        throw AuthorUsageError("no such file: " + file.string());
    }
    if (given) {
        if (!fs::is_directory(*given, error)) {
            throw AuthorUsageError("no such assets folder: " + given->string());
        }
        return Canonical(*given);
    }
    const fs::path holder = Canonical(file).parent_path();
    for (fs::path folder = holder;; folder = folder.parent_path()) {
        if (folder.filename() == "assets") {
            return folder;
        }
        if (folder == folder.parent_path()) {
            return holder;
        }
    }
}

fs::path DefaultAssetsFolder() {
    if (auto found = FindUpwards(fs::current_path())) {
        return *found;
    }
    std::error_code error;
    // Linux keeps a link to the running program here; where it cannot be read, both places that
    // depend on it are skipped.
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        if (const fs::path installed = program.parent_path() / ".." / "share" / "blastwater";
            fs::is_directory(installed / "settings", error)) {
            // For /usr/bin/tool this turns /usr/bin/../share/blastwater into
            // /usr/share/blastwater.
            return Canonical(installed);
        }
        if (auto found = FindUpwards(program.parent_path())) {
            return *found;
        }
    }
#ifdef BW_SOURCE_ASSETS_DIR
    // A build folder outside the source tree: the assets stay where the tool was built from.
    if (fs::is_directory(fs::path(BW_SOURCE_ASSETS_DIR) / "settings", error)) {
        return Canonical(BW_SOURCE_ASSETS_DIR);
    }
#endif
    throw AuthorUsageError("no assets folder found here or above, installed with the program, beside it, "
                           "or in the source tree it was built from; name one with --assets DIR");
}

std::string AssetPathOf(const fs::path& root, const fs::path& file) {
    const fs::path relative = Canonical(file).lexically_relative(Canonical(root));
    // With root /w/assets, /w/b.json becomes ../b.json and is refused.
    if (relative.empty() || *relative.begin() == "..") {
        throw AuthorUsageError(file.string() + " is not inside the assets folder " + root.string());
    }
    return relative.generic_string();
}

} // namespace Author
