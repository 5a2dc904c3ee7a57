#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

/// Reads the whole of `file` into `out`, when it is a regular file of at most `maxBytes` bytes. A
/// FIFO, a device or a folder is refused without blocking on it (a FIFO would wait for a writer
/// forever, a device such as /dev/zero never ends). Returns an empty string on success, else why
/// not: "is not a regular file", "is larger than ...", or the system's reason.
std::string ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out);

/// Checks `file` as `ReadRegularFile` does (a regular file of at most `maxBytes` bytes) without
/// opening it, and gives its size. Returns what `ReadRegularFile` returns.
std::string CheckRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::size_t& size);

/// Replaces `file` with `contents` so that a crash or power loss leaves either the old file or the
/// new one, never a mix: the bytes go to a temporary file in the same folder, which is flushed to
/// the device (fsync) and renamed over `file`; the folder is synced too. Creates missing folders.
/// Only a regular file (or nothing) is replaced: a device, a FIFO or a folder at `file` is refused.
/// Returns an empty string on success, else what went wrong (the temporary file is removed and
/// the old file is as it was).
std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

/// The temporary file `WriteFileAtomically` uses for `file` in this process ("settings.json.tmp.<pid>").
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

/// Removes what a process killed inside `WriteFileAtomically(file, ...)` left behind: regular files
/// named like `TemporaryFileFor(file)` whose process is no longer running. Returns how many were
/// removed. A temporary file of a live process (another game sharing the folder) stays.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& file);

} // namespace Engine
