/*
 * Turns one flat byte string into a folder of files and back, so that raw fuzz input can feed code
 * that reads a folder. Parsing finds where the headers start, then cuts a path and its bytes out
 * between them; writing empties the folder, fills it and reports the files that were written.
 * Parsed bytes are views into the image, so the image must outlive them.
 */
#include "fuzz/folder_image.hpp"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace Fuzz {
namespace {

constexpr std::string_view header = "== ";
constexpr std::size_t maxFiles = 128;

bool IsPlainPath(std::string_view path) {
    if (path.empty() || path.size() > 200 || path.front() == '/') {
        return false;
    }
    std::size_t levels = 0;
    std::size_t start = 0;
    // The `<=` gives a trailing slash its own empty last part: for "a/" the second turn starts at
    // 2, the size, and the empty part refuses the path.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || ++levels > 8) {
            return false;
        }
        start = end + 1;
    }
    return std::all_of(path.begin(), path.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.' || c == '/' || c == ' ';
    });
}

} // namespace

std::vector<ImageFile> ParseFolderImage(std::string_view image) {
    std::vector<ImageFile> files;
    // Offsets of every header line: at the start, or right after a newline.
    std::vector<std::size_t> starts;
    if (image.substr(0, header.size()) == header) {
        starts.push_back(0);
    }
    for (std::size_t at = image.find(std::string("\n").append(header)); at != std::string_view::npos;
         at = image.find(std::string("\n").append(header), at + 1)) {
        // The match sits on the newline, so the header itself starts one further on.
        starts.push_back(at + 1);
    }
    // The limit counts files taken, so headers dropped for their path do not use it up.
    for (std::size_t i = 0; i < starts.size() && files.size() < maxFiles; ++i) {
        const std::size_t lineEnd = image.find('\n', starts[i]);
        const std::size_t pathStart = starts[i] + header.size();
        const std::string_view path =
            image.substr(pathStart, (lineEnd == std::string_view::npos ? image.size() : lineEnd) - pathStart);
        // A last header with no newline after it makes a file with no bytes.
        const std::size_t bytesStart = lineEnd == std::string_view::npos ? image.size() : lineEnd + 1;
        // The newline before the next header belongs to the header.
        const std::size_t bytesEnd = i + 1 < starts.size() ? starts[i + 1] - 1 : image.size();
        if (IsPlainPath(path)) {
            // In "== a\n== b\n" the first file's bytes would start at 5 and end at 4; without the
            // test the unsigned difference would wrap and take in the rest of the image.
            files.push_back({std::string(path),
                             image.substr(bytesStart, bytesEnd > bytesStart ? bytesEnd - bytesStart : 0)});
        }
    }
    return files;
}

std::vector<std::string> WriteFolderImage(const std::filesystem::path& root,
                                          const std::vector<ImageFile>& files) {
    std::error_code error;
    std::filesystem::remove_all(root, error);
    std::filesystem::create_directories(root, error);
    std::vector<std::string> written;
    for (const ImageFile& file : files) {
        const std::filesystem::path target = root / file.path;
        std::filesystem::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
        // A file that could not be opened is left out, such as "a/b" after a file "a" has taken
        // the folder's place.
        if (out) {
            written.push_back(file.path);
        }
    }
    // Sorting brings equal paths together, which std::unique needs to drop repeats.
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    return written;
}

std::string MakeFolderImage(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string image;
    for (const auto& [path, bytes] : files) {
        image.append(header).append(path).append("\n").append(bytes).append("\n");
    }
    return image;
}

std::filesystem::path ScratchFolder(std::string_view name) {
    // Removed when the fuzzer exits; a crash leaves it for a look.
    struct Scratch {
        std::vector<std::filesystem::path> paths;
        ~Scratch() {
            for (const auto& path : paths) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    };
    static Scratch scratch;
    // The process id keeps fuzzers running side by side out of each other's folders.
    scratch.paths.push_back(std::filesystem::temp_directory_path() /
                            (std::string(name) + "-" + std::to_string(::getpid())));
    return scratch.paths.back();
}

} // namespace Fuzz
