#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::detail {

/// Replaces `file` with `contents` so that a crash or power loss leaves either the old file or the
/// new one, never a mix: the bytes go to a temporary file in the same folder, which is flushed to
/// the device (fsync) and renamed over `file`; the folder is synced too. Creates missing folders.
/// Returns an empty string on success, else what went wrong (the temporary file is removed).
std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

/// The temporary file `WriteFileAtomically` uses for `file` in this process ("settings.json.tmp.<pid>").
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

} // namespace Engine::detail
