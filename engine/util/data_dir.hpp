#pragma once

#include <filesystem>
#include <string_view>

namespace Engine {

/// The folder where the game keeps what it writes (settings, analytics): DATA_DIR.
///
/// Resolution, first match wins:
/// 1. `dataDirFlag`, the value of --data-dir, when not empty (used as given, relative paths too);
/// 2. `$XDG_DATA_HOME/blastwater`, when XDG_DATA_HOME is set to an absolute path (relative values
///    are ignored, as the XDG base-directory rules ask);
/// 3. `$HOME/.local/share/blastwater`.
/// The folder is not created here: writers create it when they first write.
/// @throws std::runtime_error when none applies (no flag, no usable XDG_DATA_HOME, no HOME).
std::filesystem::path DataDir(std::string_view dataDirFlag = {});

} // namespace Engine
