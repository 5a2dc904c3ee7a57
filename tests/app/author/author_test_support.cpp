/*
 * Gives the author tests scratch folders, whole-file reads and writes, and a way to run a program
 * through the shell and collect its exit code and output. The JSON helpers go through the text
 * helpers, so a file that cannot be opened ends in std::runtime_error either way. Paths are quoted
 * before they reach the shell, while `arguments` goes in as given, so callers quote their own
 * parts.
 */
#include "tests/app/author/author_test_support.hpp"

#include "engine/core/type_description.hpp"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace AuthorTest {

TempFolder::TempFolder() {
    // Keeps the folders of one process apart, so a test can hold several at once.
    static std::atomic<int> counter{0};
    // ctest runs test programs side by side: the process id keeps their folders apart.
    _path = fs::temp_directory_path() /
            ("bw-author-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a folder left under the same name by an earlier run is
    // cleared first.
    fs::remove_all(_path);
    fs::create_directories(_path);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code error;
    fs::remove_all(_path, error);
}

fs::path ShippedAssets() {
    return fs::path(BW_SOURCE_DIR) / "assets";
}

fs::path CopyShippedAssets(const fs::path& folder) {
    const fs::path copy = folder / "assets";
    fs::copy(ShippedAssets(), copy, fs::copy_options::recursive);
    return copy;
}

bool GameTypesLinked() {
    return Engine::TypeRegistry::Find("GamePlayController") != nullptr;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

Engine::Json ReadJson(const fs::path& file) {
    return Engine::Json::parse(ReadText(file));
}

void WriteJson(const fs::path& file, const Engine::Json& json) {
    WriteText(file, json.dump(2) + "\n");
}

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ToolRun RunTool(const std::string& arguments, const fs::path& folder) {
    return RunProgram(BW_AUTHOR_PROGRAM, arguments, folder);
}

ToolRun RunProgram(const fs::path& program, const std::string& arguments, const fs::path& folder) {
    const fs::path workingFolder = folder.empty() ? fs::path(BW_SOURCE_DIR) : folder;
    // popen reads standard output only, so 2>&1 puts standard error into the same pipe.
    const std::string command =
        "cd " + Quote(workingFolder) + " && " + Quote(program) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    ToolRun run;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        run.output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    // WEXITSTATUS has a meaning only after a normal exit; -1 lies outside the real range of 0 to
    // 255.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace AuthorTest
