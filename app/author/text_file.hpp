#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Author {

/// Whole-file reads and writes for the authoring tool. Writes never leave a half-written file
/// behind: the text goes to a temporary file in the same folder first (flushed and synced), which
/// then takes the target's name in one step. Errors throw `std::runtime_error` naming the file.
namespace TextFile {

/// The file's bytes.
std::string Read(const std::filesystem::path& file);

/// Replaces (or creates) `target` with `text`, atomically.
void Replace(const std::filesystem::path& target, std::string_view text);

/// Creates `target` with `text` unless a file of that name exists, atomically, never overwriting
/// (also when another program creates the name at the same moment).
/// @return false when the name is taken (nothing is written).
bool CreateNew(const std::filesystem::path& target, std::string_view text);

} // namespace TextFile

} // namespace Author
