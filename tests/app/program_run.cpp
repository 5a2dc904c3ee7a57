/*
 * Starts a program with fork and exec, carries its output back through pipes and turns its end
 * into a status. Run gathers both streams until they end or the time is up, then reaps the child.
 * RunningProgram leaves the child running, so that a caller can follow its output with ReadLine,
 * kill it at a chosen moment and collect it with Wait. Both go through Start, and each child is
 * waited for once.
 */
#include "tests/app/program_run.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace AppTest {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `arguments` with its standard output and error on the given descriptors (-1: /dev/null).
pid_t Start(const std::vector<std::string>& arguments, int out, int err) {
    // The argument array is built before the fork, so the child has nothing left to allocate and
    // goes straight to system calls. It points into `arguments`, and execv needs the closing null.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    }
    // The child wires its streams and becomes the program. The pipes are close-on-exec, but the
    // copies dup2 makes are not, so the program keeps just descriptors 0 to 2 of them. When execv
    // fails, _exit ends the child with 127 without running the test program's exit handlers.
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(out >= 0 ? out : null, 1);
        ::dup2(err >= 0 ? err : null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int StatusOf(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

bool ProgramRun::SanitizerReported() const {
    for (const char* mark :
         {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:"}) {
        if (err.find(mark) != std::string::npos || out.find(mark) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> ProgramRun::ErrorLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < err.size()) {
        // Without a further newline find gives npos, which min cuts to the size. So "a\n\nb" gives
        // "a", "" and "b", while "a\n" gives just "a".
        const std::size_t end = std::min(err.find('\n', start), err.size());
        lines.push_back(err.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

ProgramRun Run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) {
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    // The parent closes its write ends right after the start; while it held them, the reads below
    // would not see the end of the streams.
    const pid_t pid = Start(arguments, outPipe[1], errPipe[1]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    ProgramRun run;
    const auto deadline = Clock::now() + timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* targets[2] = {&run.out, &run.err};
    int open = 2;
    // Both pipes are polled together, since a child blocked on a full error pipe would not finish
    // its output. The loop ends when both streams have ended, not when the process exits.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    targets[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fds[i].fd);
                    // poll skips negative descriptors, so an ended stream no longer wakes the
                    // loop.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    // Pipes are still open here when the loop was left early, by the timeout or a failed poll.
    for (const pollfd& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    run.status = run.timedOut ? -1 : StatusOf(raw);
    return run;
}

RunningProgram::RunningProgram(const std::vector<std::string>& arguments) {
    int outPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    _pid = Start(arguments, outPipe[1], -1);
    ::close(outPipe[1]);
    _out = outPipe[0];
}

RunningProgram::~RunningProgram() {
    if (!_waited) {
        Kill();
        Wait();
    }
    if (_out >= 0) {
        ::close(_out);
    }
}

bool RunningProgram::ReadLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // Lines already buffered are handed out before the deadline and the end of the stream are
        // looked at, as one read can bring several.
        if (const std::size_t end = _buffer.find('\n'); end != std::string::npos) {
            line = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (_out < 0 || left.count() <= 0) {
            return false;
        }
        pollfd fd{_out, POLLIN, 0};
        // After a poll without data the loop goes round, and the deadline check above ends it.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t n = ::read(_out, buffer, sizeof buffer);
        if (n > 0) {
            _buffer.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            ::close(_out);
            _out = -1;
        }
    }
}

void RunningProgram::Kill() {
    // Once the child is reaped its pid may belong to another process, so no signal is sent then.
    if (!_waited && _pid > 0) {
        ::kill(_pid, SIGKILL);
    }
}

int RunningProgram::Wait() {
    // A child can be reaped once, so the status is kept for later calls.
    if (!_waited) {
        int raw = 0;
        ::waitpid(_pid, &raw, 0);
        _status = StatusOf(raw);
        _waited = true;
    }
    return _status;
}

} // namespace AppTest
