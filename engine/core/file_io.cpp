#include "engine/core/file_io.hpp"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Engine {
namespace {

std::string Describe(std::string_view what, const std::filesystem::path& path, int error) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Closes the descriptor on every path out of the readers and writers.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return _fd; }
    int Close() {
        const int result = _fd >= 0 ? ::close(_fd) : 0;
        _fd = -1;
        return result;
    }

private:
    int _fd;
};

std::string WriteAll(int fd, std::string_view contents) {
    std::size_t written = 0;
    while (written < contents.size()) {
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

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// Whether what `info` describes may be read: a regular file of at most `maxBytes` bytes; its size.
std::string Readable(const struct stat& info, const std::filesystem::path& file, std::size_t maxBytes,
                     std::size_t& size) {
    if (!S_ISREG(info.st_mode)) {
        return file.string() + " is " + KindOf(info.st_mode) + ", not a regular file";
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    }
    size = static_cast<std::size_t>(info.st_size);
    return {};
}

} // namespace

std::string CheckRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::size_t& size) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return Describe("cannot read", file, errno);
    }
    return Readable(info, file, maxBytes, size);
}

std::string ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out) {
    out.clear();
    // Without O_NONBLOCK opening a FIFO waits for a writer; the kind is checked on what was opened.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        return Describe("cannot read", file, errno);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return Describe("cannot read", file, errno);
    }
    std::size_t size = 0;
    if (std::string failure = Readable(info, file, maxBytes, size); !failure.empty()) {
        return failure;
    }
    // Room for one byte more than fstat gave: the usual file comes back short of it, at exactly its
    // size, in one read, and that short read says it has ended.
    out.resize(size + 1);
    std::size_t done = 0;
    while (done < out.size()) {
        const std::size_t want = out.size() - done;
        const ssize_t n = ::read(fd.Get(), out.data() + done, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Describe("cannot read", file, errno);
        }
        done += static_cast<std::size_t>(n);
        if (n == 0 || (done == size && static_cast<std::size_t>(n) < want)) {
            out.resize(done);
            return {};
        }
    }
    // The file has grown since fstat: read on up to the limit, through a small buffer.
    const auto tooLarge = [&] {
        return file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    };
    if (out.size() > maxBytes) {
        return tooLarge();
    }
    char chunk[4096];
    while (true) {
        const std::size_t room = maxBytes - out.size();
        const std::size_t want = room < sizeof(chunk) ? room + 1 : sizeof(chunk);
        const ssize_t n = ::read(fd.Get(), chunk, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Describe("cannot read", file, errno);
        }
        if (n == 0) {
            return {};
        }
        if (static_cast<std::size_t>(n) > room) {
            return tooLarge();
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

std::filesystem::path TemporaryFileFor(const std::filesystem::path& file) {
    // The process id keeps two processes that share a data folder off each other's temporary file.
    std::filesystem::path temporary = file;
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
    // Renaming over a device or a FIFO would replace it with a file; a write to it would not be atomic.
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return "cannot write " + file.string() + ": it is " + KindOf(existing.st_mode) +
               ", not a regular file";
    }

    const std::filesystem::path temporary = TemporaryFileFor(file);
    std::string failure;
    {
        // A file of this name is a leftover of an earlier process with our id: it goes. O_EXCL and
        // O_NOFOLLOW keep the write off anything that appears there meanwhile (a link elsewhere).
        (void)::unlink(temporary.c_str());
        FileDescriptor fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (fd.Get() < 0) {
            return Describe("cannot create", temporary, errno);
        }
        if (std::string reason = WriteAll(fd.Get(), contents); !reason.empty()) {
            failure = "cannot write " + temporary.string() + ": " + reason;
        } else if (::fsync(fd.Get()) != 0) {
            failure = Describe("cannot flush", temporary, errno);
        } else if (fd.Close() != 0) {
            failure = Describe("cannot close", temporary, errno);
        }
    }
    if (failure.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) {
        failure = Describe("cannot rename onto", file, errno);
    }
    if (!failure.empty()) {
        std::filesystem::remove(temporary, error);
        return failure;
    }

    // The rename itself lives in the folder's entry table: sync it so the new name survives a crash.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) {
        (void)::fsync(dir.Get());
    }
    return {};
}

std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + ".tmp.";
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string_view digits = std::string_view(name).substr(prefix.size());
        pid_t pid = 0;
        const auto [last, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (failed != std::errc() || last != digits.data() + digits.size() || pid <= 0) {
            continue;
        }
        std::error_code statusError;
        if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(it->path(), statusError))) {
            continue;
        }
        // A process that is gone (ESRCH) wrote nothing more; one we may not signal is alive.
        const bool running = pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
        std::error_code removeError;
        if (!running && std::filesystem::remove(it->path(), removeError)) {
            ++removed;
        }
    }
    return removed;
}

} // namespace Engine
