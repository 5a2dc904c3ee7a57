/*
 * Reads whole files, and writes them by way of a temporary file that is complete before the
 * target's name refers to it. Replace and CreateNew share WriteTemporary and differ in the last
 * step: rename takes over an existing name, link refuses one. When a system call fails, errno is
 * saved before the clean-up, whose own calls can change it.
 */
#include "app/author/text_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Author::TextFile {

namespace {

[[noreturn]] void Fail(const fs::path& file, const std::string& what, int error) {
    throw std::runtime_error(file.string() + ": " + what + ": " + std::strerror(error));
}

// Writes `text` to a new temporary file beside `target` and returns its path.
fs::path WriteTemporary(const fs::path& target, std::string_view text) {
    // A bare name such as a.json has no parent path and gets the current folder. Staying in the
    // target's folder matters because rename and link do not work across file systems.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string leaf(1, '.');
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    std::string pattern = (folder / leaf).string();
    // mkstemp replaces the six X characters inside `pattern` itself, so the path is built from it
    // only afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Fail(target, "cannot create a temporary file", errno);
    }
    const fs::path temporary(pattern);
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take fewer bytes than offered: if it takes 10 of 25, the next round offers the
        // remaining 15.
        const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            Fail(target, "cannot write", error);
        }
        written += static_cast<std::size_t>(step);
    }
    // mkstemp makes the file private; authored files are ordinary ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 the mode becomes 0644. The sync comes before the caller's rename or link,
    // so the contents are flushed before the target's name leads to them.
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail(target, "cannot write", error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(target, "cannot write", error);
    }
    return temporary;
}

} // namespace

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(file, "cannot read", errno);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Replace(const fs::path& target, std::string_view text) {
    const fs::path temporary = WriteTemporary(target, text);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(target, "cannot replace", error);
    }
}

bool CreateNew(const fs::path& target, std::string_view text) {
    const fs::path temporary = WriteTemporary(target, text);
    // link() refuses an existing name, so the finished file appears under its name at once or not
    // at all, and nothing that is there already is touched.
    const int result = ::link(temporary.c_str(), target.c_str());
    // The temporary name is removed in either case; after a successful link the contents stay
    // reachable through the target's name.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (result == 0) {
        return true;
    }
    if (error == EEXIST) {
        return false;
    }
    Fail(target, "cannot create", error);
}

} // namespace Author::TextFile
