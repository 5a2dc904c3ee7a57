#pragma once

#include <fmt/format.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// The two kinds of log line.
enum class LogLevel { Info, Error };

/// Where log lines go. Sinks are called on the thread that logs (the main thread in the game).
class LogSink {
public:
    virtual ~LogSink() = default;
    /// Receives one line, without the level prefix and without a trailing newline.
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

/// The engine's log: information and error lines.
///
/// The default sink writes "[info] " or "[error] " followed by the message and a newline to
/// standard output, flushing each line. Tests capture lines with `LogCapture`.
class Log {
public:
    /// Writes an information line.
    static void Info(std::string_view message);
    /// Writes an error line.
    static void Error(std::string_view message);

    /// Formatting forms: `Log::Info("Enter Stage {0}", name)`.
    template <class... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Info(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }
    template <class... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Error(std::string_view(fmt::format(format, std::forward<Args>(args)...)));
    }

    /// Replaces the sink (nullptr restores the default) and returns the previous one.
    static std::shared_ptr<LogSink> SetSink(std::shared_ptr<LogSink> sink);
};

/// One captured log line.
struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string message;
    bool operator==(const LogLine&) const = default;
};

/// Captures every log line written during its lifetime (and keeps them from standard output),
/// then restores the previous sink. For tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Every line so far, in order.
    const std::vector<LogLine>& Lines() const;
    /// The messages of the lines of one level, in order.
    std::vector<std::string> Messages(LogLevel level) const;
    /// Forgets the lines captured so far.
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> _sink;
    std::shared_ptr<LogSink> _previous;
};

} // namespace Engine
