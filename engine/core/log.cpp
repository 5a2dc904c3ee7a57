/*
 * Passes log lines to one sink shared by the process, standard output unless another is set.
 * Writing and replacing the sink take the same mutex, so a line goes wholly to one sink. A
 * LogCapture installs its own sink and puts the earlier one back when it ends, so nested captures
 * must end in reverse order.
 */
#include "engine/core/log.hpp"

#include <cstdio>
#include <mutex>

namespace Engine {
namespace {

class StandardOutputSink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override {
        const char* prefix = level == LogLevel::Info ? "[info] " : "[error] ";
        // The precision bounds the read, as a string_view need not end in a null character.
        std::fprintf(stdout, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
        std::fflush(stdout);
    }
};

struct LogState {
    std::mutex mutex;
    std::shared_ptr<LogSink> sink = std::make_shared<StandardOutputSink>();
};

LogState& State() {
    static LogState state;
    return state;
}

void WriteLine(LogLevel level, std::string_view message) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Runs under the lock, so a sink's Write must not log or call SetSink: the mutex is not
    // recursive.
    state.sink->Write(level, message);
}

} // namespace

void Log::Info(std::string_view message) {
    WriteLine(LogLevel::Info, message);
}
void Log::Error(std::string_view message) {
    WriteLine(LogLevel::Error, message);
}

std::shared_ptr<LogSink> Log::SetSink(std::shared_ptr<LogSink> sink) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    auto previous = std::move(state.sink);
    state.sink = sink ? std::move(sink) : std::make_shared<StandardOutputSink>();
    return previous;
}

class LogCapture::Sink final : public LogSink {
public:
    void Write(LogLevel level, std::string_view message) override {
        lines.push_back({level, std::string(message)});
    }
    std::vector<LogLine> lines;
};

// `_sink` has to be declared before `_previous`, whose initializer installs it.
LogCapture::LogCapture() : _sink(std::make_shared<Sink>()), _previous(Log::SetSink(_sink)) {}
LogCapture::~LogCapture() {
    Log::SetSink(_previous);
}

const std::vector<LogLine>& LogCapture::Lines() const {
    return _sink->lines;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> result;
    for (const auto& line : _sink->lines) {
        if (line.level == level) {
            result.push_back(line.message);
        }
    }
    return result;
}

void LogCapture::Clear() {
    _sink->lines.clear();
}

} // namespace Engine
