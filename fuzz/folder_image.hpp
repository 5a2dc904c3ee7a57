#pragma once
// A folder of files packed into one fuzz input, so the fuzzer can change a file's bytes, add a
// file or drop one. Each file starts with a line "== <path>" and its bytes run up to the newline
// before the next such line (or to the end):
//
//     == scenes/game.json
//     {"roots": [...]}
//     == stages/stage01.json
//     {"name": "Stage01", ...}
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

struct ImageFile {
    std::string path;
    std::string_view bytes;
};

/// The files of `image`, in order. A header with a path that is not a plain relative path
/// (absolute, "..", ".", empty parts, odd characters, more than 8 levels) drops its file, as do
/// files beyond the 128th.
std::vector<ImageFile> ParseFolderImage(std::string_view image);

/// Empties `root` and writes `files` below it (a later file of the same path replaces an earlier
/// one). Returns the paths written, sorted and unique.
std::vector<std::string> WriteFolderImage(const std::filesystem::path& root,
                                          const std::vector<ImageFile>& files);

/// The image of `files` (path and bytes), the inverse of `ParseFolderImage`.
std::string MakeFolderImage(const std::vector<std::pair<std::string, std::string>>& files);

/// A path of its own for this process under the system's temporary folder, removed at exit.
std::filesystem::path ScratchFolder(std::string_view name);

} // namespace Fuzz
