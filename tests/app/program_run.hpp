#pragma once
// Runs the real programs from tests: their exit status and what they print, each stream apart.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace AppTest {

struct ProgramRun {
    /// The exit status, or -1 when the program was ended by a signal (or the timeout).
    int status = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
    /// Whether a sanitizer reported anything (it writes to standard error).
    bool SanitizerReported() const;
    /// The lines of standard error.
    std::vector<std::string> ErrorLines() const;
};

/// Runs `arguments` (the program first) to its end, or kills it after `timeout`.
ProgramRun Run(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout);

/// A program started with its standard output on a pipe to read line by line (its standard error
/// is dropped), for killing it at a chosen moment.
class RunningProgram {
public:
    explicit RunningProgram(const std::vector<std::string>& arguments);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    /// The next line of standard output without its newline; false at its end or after `timeout`.
    bool ReadLine(std::string& line, std::chrono::milliseconds timeout);
    pid_t Pid() const { return _pid; }
    /// Kills the program at once (SIGKILL).
    void Kill();
    /// Waits for its end: the exit status, or -1 when it was ended by a signal.
    int Wait();

private:
    pid_t _pid = -1;
    int _out = -1;
    std::string _buffer;
    bool _waited = false;
    int _status = -1;
};

} // namespace AppTest
