#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Author {

/// The assets folder that a command on `file` works in: `given` when set, else the nearest folder
/// above `file` named "assets", else the folder that holds `file`. References inside authored
/// files are relative to this folder.
/// @throws AuthorUsageError when `file` is not a regular file, or `given` is not a folder.
std::filesystem::path AssetsFolderFor(const std::filesystem::path& file,
                                      const std::optional<std::filesystem::path>& given);

/// The assets folder `validate` checks when none is given: the first folder named "assets" that
/// holds a "settings" folder, looking in the working folder and its parents (an author works in
/// the content's checkout); then the installed place beside the program (`../share/blastwater`);
/// then an "assets" folder in the folder of the running program and its parents; then the assets
/// of the source tree the program was built from.
/// @throws AuthorUsageError when there is none.
std::filesystem::path DefaultAssetsFolder();

/// `file` as a path relative to the assets folder `root`, with '/' separators
/// ("stages/stage01.json"), as the asset store names files.
/// @throws AuthorUsageError when `file` lies outside `root`.
std::string AssetPathOf(const std::filesystem::path& root, const std::filesystem::path& file);

} // namespace Author
