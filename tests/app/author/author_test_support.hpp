#pragma once

#include "engine/core/json_context.hpp"

#include <filesystem>
#include <string>

namespace AuthorTest {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

/// The shipped assets folder of the source tree.
std::filesystem::path ShippedAssets();

/// Copies the shipped assets into `folder`/assets and returns that copy.
std::filesystem::path CopyShippedAssets(const std::filesystem::path& folder);

/// A file's bytes, and writing a file (JSON indented by 2, as the engine's saver writes it).
std::string ReadText(const std::filesystem::path& file);
void WriteText(const std::filesystem::path& file, const std::string& text);
Engine::Json ReadJson(const std::filesystem::path& file);
void WriteJson(const std::filesystem::path& file, const Engine::Json& json);

/// True when the game's component types are part of the program (the build has game/), so the
/// shipped game scene loads; validation of the shipped assets needs them.
bool GameTypesLinked();

/// What running the program gave.
struct ToolRun {
    int exitCode = -1;
    /// Standard output and standard error, interleaved.
    std::string output;
};

/// Runs blastwater-author with `arguments` (already quoted for the shell) in the working folder
/// `folder` (the source tree by default).
ToolRun RunTool(const std::string& arguments, const std::filesystem::path& folder = {});
/// The same for another program (a copy of the tool, say).
ToolRun RunProgram(const std::filesystem::path& program, const std::string& arguments,
                   const std::filesystem::path& folder = {});

/// `text` quoted for the shell.
std::string Quote(const std::string& text);
inline std::string Quote(const std::filesystem::path& path) {
    return Quote(path.string());
}

} // namespace AuthorTest
