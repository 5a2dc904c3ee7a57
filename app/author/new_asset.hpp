#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Author {

/// The authoring tool's asset menu: the entries (`AssetMenuEntry`) that type descriptions carry.
namespace NewAsset {

/// Every menu path, sorted ("Data/Data Group", ...).
std::vector<std::string> MenuPaths();

/// Makes a new asset of the type whose menu entry is `menuPath`, as the type's constructor leaves
/// it, in the folder `folder`, and returns its path. The file is named after the entry's default
/// name: "DataGroup.json", or when that is taken the first free one of "DataGroup 1.json",
/// "DataGroup 2.json", ... An existing file is never overwritten, and the new one appears whole or
/// not at all. The asset's name is its file's name, so the file holds no "name" of its own.
/// @throws AuthorUsageError for an unknown menu path (the message lists the known ones) or when
/// `folder` is not a folder.
/// @throws std::runtime_error when the file cannot be written.
std::filesystem::path Create(std::string_view menuPath, const std::filesystem::path& folder);

} // namespace NewAsset

} // namespace Author
