#pragma once

#include "render/windowed_play.hpp"

#include <filesystem>
#include <stdexcept>

/// The window code cannot be had: the module is missing or does not load.
class WindowLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The windowed game of this build. Desktop builds load the window module the first time: from the
/// program's folder (a build folder), else from its installed place (`../lib/ARCH/blastwater`
/// beside the program's folder); only these two files, never a name searched for on the library path. The
/// module stays loaded until the program ends. Static builds return the function linked in.
/// @param program the running program's file (`ProgramFile`).
/// @throws WindowLoadError naming the files tried and what the loader said.
Render::WindowedPlayFunction LoadWindowedPlay(const std::filesystem::path& program);
