/*
 * Replaces a file in one step, so that readers find either the old contents or the new ones. The
 * bytes go to a temporary file, are flushed and closed, and only then renamed onto the target;
 * renaming before the flush could leave the name on incomplete data after a crash. Errors come
 * back as text, and an empty string means success.
 */
#include "engine/util/detail/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace Engine::detail {
namespace {

// The error number arrives by value, so the string building here cannot change what is described.
std::string Describe(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes the descriptor on every path out of the writer.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    int Close() {
        const int result = _fd >= 0 ? ::close(_fd) : 0;
        // Makes a second call, the destructor's included, do nothing, so a number the system has
        // since reused is not closed.
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

std::string WriteAll(int fd, std::string_view contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
        // A write may take fewer bytes than asked: after 4096 of 10000, the next round offers the
        // remaining 5904. An interrupted call wrote nothing and is repeated.
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::strerror(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    return {};
}

} // namespace

std::filesystem::path TemporaryFileFor(const std::filesystem::path& file) {
    // The process id keeps two processes that share a data folder off each other's temporary file.
    std::filesystem::path temporary = file;
    // Appending to the whole path keeps the temporary file in the target's folder, since a rename
    // cannot cross file systems.
    temporary += ".tmp." + std::to_string(::getpid());
    return temporary;
}

std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return "cannot create " + folder.string() + ": " + error.message();
    }

    const std::filesystem::path temporary = TemporaryFileFor(file);
    std::string failure;
    {
        FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.Get() < 0) {
            return Describe("cannot create", temporary, errno);
        }
        if (std::string reason = WriteAll(fd.Get(), contents); !reason.empty()) {
            failure = "cannot write " + temporary.string() + ": " + reason;
        } else if (::fsync(fd.Get()) != 0) {
            failure = Describe("cannot flush", temporary, errno);
        } else if (fd.Close() != 0) {
            // Some file systems report a delayed write error only on close, so its result counts
            // as well.
            failure = Describe("cannot close", temporary, errno);
        }
    }
    if (failure.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) {
        failure = Describe("cannot rename onto", file, errno);
    }
    if (!failure.empty()) {
        // Passing `error` keeps the removal from throwing; the first failure is the one returned.
        std::filesystem::remove(temporary, error);
        return failure;
    }

    // The rename itself lives in the folder's entry table: sync it so the new name survives a crash.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new contents are already in place, so trouble with the folder does not turn the result
    // into a failure.
    if (dir.Get() >= 0) {
        (void)::fsync(dir.Get());
    }
    return {};
}

} // namespace Engine::detail
